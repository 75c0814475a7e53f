#include "sites/merge_long.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace sites {

namespace {

struct IdHash {
  size_t operator()(const SiteId& id) const {
    // Ids are random: any eight of their bytes spread well.
    uint64_t h = 0;
    std::memcpy(&h, id.data(), sizeof h);
    return static_cast<size_t>(h);
  }
};

// What one table says of one id: the site, or its deletion (a tombstone's
// time, kNever when the table never knew the site or kept no tombstone).
constexpr LongTime kNever = std::numeric_limits<LongTime>::min();

struct Version {
  const LongSite* site = nullptr;
  LongTime deleted = kNever;

  bool operator==(const Version& other) const {
    if (site == nullptr || other.site == nullptr) return site == other.site;
    return *site == *other.site;
  }
  LongTime When() const { return site ? site->changed : deleted; }
};

class TableIndex {
 public:
  explicit TableIndex(const LongTable* table) : table_(table) {
    if (!table) return;
    sites_.reserve(table->sites.size());
    for (size_t i = 0; i < table->sites.size(); ++i) sites_.emplace(table->sites[i].id, i);
    for (const Tombstone& tomb : table->tombstones) tombs_.emplace(tomb.id, tomb.deleted);
  }
  Version Of(const SiteId& id) const {
    Version v;
    if (!table_) return v;
    if (auto it = sites_.find(id); it != sites_.end()) v.site = &table_->sites[it->second];
    if (auto it = tombs_.find(id); it != tombs_.end()) v.deleted = it->second;
    return v;
  }
  bool Has(const SiteId& id) const { return sites_.contains(id); }

 private:
  const LongTable* table_;
  std::unordered_map<SiteId, size_t, IdHash> sites_;
  std::unordered_map<SiteId, LongTime, IdHash> tombs_;
};

// The later of two differing versions; at the same time a deletion wins
// over a change (it was made knowing that version), then the greater texts.
const Version& Newer(const Version& a, const Version& b) {
  if (a.When() != b.When()) return a.When() > b.When() ? a : b;
  if (!a.site) return a;
  if (!b.site) return b;
  if (a.site->fields != b.site->fields) return a.site->fields > b.site->fields ? a : b;
  return a.site->created >= b.site->created ? a : b;
}

struct Decision {
  Version kept;
  bool chosen = false;  // both sides changed: a choice was made
};

Decision Decide(const Version& ours, const Version& theirs, const Version* base) {
  if (ours == theirs) return {ours, false};
  // The same texts saved at different times: nothing to choose.
  if (ours.site && theirs.site && ours.site->fields == theirs.site->fields) {
    return {Newer(ours, theirs), false};
  }
  if (base) {
    if (ours == *base) return {theirs, false};
    if (theirs == *base) return {ours, false};
  } else {
    // A table that never had the site has no say in it.
    if (!ours.site && ours.deleted == kNever) return {theirs, false};
    if (!theirs.site && theirs.deleted == kNever) return {ours, false};
  }
  return {Newer(ours, theirs), true};
}

std::string NoteFor(const Decision& d, const Version& ours, const Version& theirs) {
  const LongSite* named = d.kept.site ? d.kept.site : (ours.site ? ours.site : theirs.site);
  std::string line = named->Text(Field::kSiteName) + ": ";
  if (!ours.site || !theirs.site) {
    line += d.kept.site ? "changed after it was deleted on the other side; the change kept"
                        : "deleted after it was changed on the other side; deleted";
  } else {
    line += d.kept.site == ours.site ? "changed on both sides; this file's newer version kept"
                                     : "changed on both sides; the other file's newer version kept";
  }
  return line;
}

}  // namespace

platform::Status MergeLongTables(const LongTable& ours, const LongTable& theirs,
                                 const LongTable* base, LongTable* merged, MergeSummary* summary) {
  const TableIndex in_ours(&ours);
  const TableIndex in_theirs(&theirs);
  const TableIndex in_base(base);
  LongTable out;
  MergeSummary tally;
  // Room for all at once: no short text is left behind in a grown vector's
  // old storage.
  out.sites.reserve(ours.sites.size() + theirs.sites.size());

  const auto settle = [&](const SiteId& id) {
    const Version o = in_ours.Of(id);
    const Version t = in_theirs.Of(id);
    const Version b = in_base.Of(id);
    const Decision d = Decide(o, t, base ? &b : nullptr);
    if (d.chosen) tally.notes.push_back(NoteFor(d, o, t));
    if (d.kept.site) {
      if (!o.site) {
        ++tally.added;
      } else if (d.kept.site->fields != o.site->fields) {
        ++tally.changed;
      }
      out.sites.push_back(*d.kept.site);
    } else if (o.site) {
      ++tally.deleted;
    }
  };
  for (const LongSite& site : ours.sites) settle(site.id);
  for (const LongSite& site : theirs.sites) {
    if (!in_ours.Has(site.id)) settle(site.id);
  }
  if (out.sites.size() > kMaxLongSites) {
    return platform::Status::Failure(platform::ErrorKind::kRefused, EFBIG,
                                     "The merged table would hold " +
                                         std::to_string(out.sites.size()) +
                                         " sites, more than 32,767; nothing was merged");
  }

  // Tombstones of both, the later time where both have one, none for a
  // site that lives on.
  std::unordered_map<SiteId, size_t, IdHash> tomb_at;
  std::unordered_map<SiteId, bool, IdHash> alive;
  alive.reserve(out.sites.size());
  for (const LongSite& site : out.sites) alive.emplace(site.id, true);
  for (const LongTable* table : {&ours, &theirs}) {
    for (const Tombstone& tomb : table->tombstones) {
      if (alive.contains(tomb.id)) continue;
      auto [it, fresh] = tomb_at.emplace(tomb.id, out.tombstones.size());
      if (fresh) {
        out.tombstones.push_back(tomb);
      } else {
        Tombstone& kept = out.tombstones[it->second];
        kept.deleted = std::max(kept.deleted, tomb.deleted);
      }
    }
  }
  if (out.tombstones.size() > kMaxTombstones) {
    std::stable_sort(out.tombstones.begin(), out.tombstones.end(),
                     [](const Tombstone& a, const Tombstone& b) { return a.deleted > b.deleted; });
    out.tombstones.resize(kMaxTombstones);
  }
  *merged = std::move(out);
  *summary = std::move(tally);
  return {};
}

void AdoptKnownIds(const LongTable& known, LongTable* converted, std::vector<bool>* adopted) {
  struct FieldsHash {
    size_t operator()(const std::array<std::string, kFieldCount>* f) const {
      size_t h = 0;
      for (const std::string& text : *f) h = h * 1000003u ^ std::hash<std::string>()(text);
      return h;
    }
  };
  struct FieldsEqual {
    bool operator()(const std::array<std::string, kFieldCount>* a,
                    const std::array<std::string, kFieldCount>* b) const {
      return *a == *b;
    }
  };
  std::unordered_multimap<const std::array<std::string, kFieldCount>*, const LongSite*, FieldsHash,
                          FieldsEqual>
      by_texts;
  by_texts.reserve(known.sites.size());
  for (const LongSite& site : known.sites) by_texts.emplace(&site.fields, &site);
  std::unordered_map<SiteId, bool, IdHash> used;
  for (const LongSite& site : converted->sites) used.emplace(site.id, true);
  adopted->resize(converted->sites.size(), false);
  for (size_t i = 0; i < converted->sites.size(); ++i) {
    LongSite& site = converted->sites[i];
    if ((*adopted)[i]) continue;
    auto it = by_texts.find(&site.fields);
    if (it == by_texts.end() || used.contains(it->second->id)) continue;
    (*adopted)[i] = true;
    used.emplace(it->second->id, true);
    site.id = it->second->id;
    site.created = it->second->created;
    site.changed = it->second->changed;
    by_texts.erase(it);
  }
}

}  // namespace sites
