#include "sites/merge_long.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "sites/merge_index.h"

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

// What the three tables say of every id they hold, found through one
// index.
class IdTable {
 public:
  IdTable(const LongTable& ours, const LongTable& theirs, const LongTable* base)
      : index_(ours.sites.size() + ours.tombstones.size() + theirs.sites.size() +
               theirs.tombstones.size() +
               (base ? base->sites.size() + base->tombstones.size() : 0)) {
    entries_.reserve(ours.sites.size() + theirs.sites.size());
    Add(ours, 0);
    Add(theirs, 1);
    if (base) Add(*base, 2);
  }
  struct Entry {
    SiteId id;
    std::array<Version, 3> versions;  // in ours, theirs and base
    bool alive = false;               // the merged table keeps the site
    bool buried = false;              // its tombstone is in the merged table
  };
  // Every id of the three tables has one.
  Entry& Of(const SiteId& id) {
    return entries_[index_.Find(HashOf(id), [&](uint32_t at) { return entries_[at].id == id; })];
  }

 private:
  static uint64_t HashOf(const SiteId& id) {
    // Ids are random: eight of their bytes spread well.
    uint64_t h = 0;
    std::memcpy(&h, id.data(), sizeof h);
    return h * 0x9E3779B97F4A7C15ull;
  }
  Version& At(const SiteId& id) {
    bool added = false;
    const uint32_t e = index_.FindOrAdd(
        HashOf(id), [&](uint32_t at) { return entries_[at].id == id; },
        static_cast<uint32_t>(entries_.size()), &added);
    if (added) entries_.push_back({id, {}, false, false});
    return entries_[e].versions[side_];
  }
  void Add(const LongTable& table, size_t side) {
    side_ = side;
    for (const LongSite& site : table.sites) At(site.id).site = &site;
    for (const Tombstone& tomb : table.tombstones) At(tomb.id).deleted = tomb.deleted;
  }

  MergeIndex index_;
  std::vector<Entry> entries_;
  size_t side_ = 0;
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
  IdTable ids(ours, theirs, base);
  LongTable out;
  MergeSummary tally;
  // Room for all at once: no short text is left behind in a grown vector's
  // old storage.
  out.sites.reserve(ours.sites.size() + theirs.sites.size());

  const auto settle = [&](const SiteId& id) {
    IdTable::Entry& entry = ids.Of(id);
    const Version& o = entry.versions[0];
    const Version& t = entry.versions[1];
    const Version& b = entry.versions[2];
    const Decision d = Decide(o, t, base ? &b : nullptr);
    if (d.chosen) tally.notes.push_back(NoteFor(d, o, t));
    if (d.kept.site) {
      if (!o.site) {
        ++tally.added;
      } else if (d.kept.site->fields != o.site->fields) {
        ++tally.changed;
      }
      out.sites.push_back(*d.kept.site);
      entry.alive = true;
    } else if (o.site) {
      ++tally.deleted;
    }
  };
  for (const LongSite& site : ours.sites) settle(site.id);
  for (const LongSite& site : theirs.sites) {
    if (!ids.Of(site.id).versions[0].site) settle(site.id);
  }
  if (out.sites.size() > kMaxLongSites) {
    return platform::Status::Failure(platform::ErrorKind::kRefused, EFBIG,
                                     "The merged table would hold " +
                                         std::to_string(out.sites.size()) +
                                         " sites, more than 32,767; nothing was merged");
  }

  // Tombstones of both, the later time where both have one, none for a
  // site that lives on.
  for (const LongTable* table : {&ours, &theirs}) {
    for (const Tombstone& tomb : table->tombstones) {
      IdTable::Entry& entry = ids.Of(tomb.id);
      if (entry.alive || entry.buried) continue;
      entry.buried = true;
      out.tombstones.push_back(
          {tomb.id, std::max(entry.versions[0].deleted, entry.versions[1].deleted)});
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
