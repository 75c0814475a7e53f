#include "sites/merge/merge_long.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory_resource>
#include <unordered_map>

#include "platform/large_pages.h"
#include "sites/merge/merge_index.h"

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

// What one table says of one id: the site's bytes where that table holds
// them, or its deletion (a tombstone's time, kNever when the table never
// knew the site or kept no tombstone).
constexpr LongTime kNever = std::numeric_limits<LongTime>::min();

struct Version {
  std::span<const uint8_t> site;  // empty: no site
  LongTime deleted = kNever;

  bool has_site() const { return !site.empty(); }
  // Equal bytes are equal ids, times and texts.
  bool operator==(const Version& other) const {
    if (!has_site() || !other.has_site()) return has_site() == other.has_site();
    return site.size() == other.site.size() &&
           std::memcmp(site.data(), other.site.data(), site.size()) == 0;
  }
  LongSiteView View() const { return ViewLongSite(site.data()); }
  LongTime When() const { return has_site() ? LongSiteChanged(site.data()) : deleted; }
};

SiteId IdAt(const uint8_t* bytes) {
  SiteId id;
  std::memcpy(id.data(), bytes, id.size());
  return id;
}

// What the three tables say of every id they hold, found through one
// index.
class IdTable {
 public:
  IdTable(const LongTableView& ours, const LongTableView& theirs, const LongTableView* base,
          std::pmr::memory_resource* memory)
      : index_(ours.size() + ours.tombstone_count() + theirs.size() + theirs.tombstone_count() +
                   (base ? base->size() + base->tombstone_count() : 0),
               memory),
        entries_(memory),
        site_entries_{Numbers(memory), Numbers(memory)} {
    entries_.reserve(ours.size() + theirs.size());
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
  // The entry of site i of ours (side 0) or theirs (side 1).
  Entry& OfSite(size_t side, size_t i) { return entries_[site_entries_[side][i]]; }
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
  uint32_t At(const SiteId& id) {
    bool added = false;
    const uint32_t e = index_.FindOrAdd(
        HashOf(id), [&](uint32_t at) { return entries_[at].id == id; },
        static_cast<uint32_t>(entries_.size()), &added);
    if (added) entries_.push_back({id, {}, false, false});
    return e;
  }
  void Add(const LongTableView& table, size_t side) {
    if (side < 2) site_entries_[side].reserve(table.size());
    for (size_t i = 0; i < table.size(); ++i) {
      const std::span<const uint8_t> site = table.SiteBytes(i);
      const uint32_t e = At(IdAt(site.data()));
      entries_[e].versions[side].site = site;
      if (side < 2) site_entries_[side].push_back(e);
    }
    for (size_t t = 0; t < table.tombstone_count(); ++t) {
      const Tombstone tomb = DecodeTombstone(table.TombstoneBytes(t));
      entries_[At(tomb.id)].versions[side].deleted = tomb.deleted;
    }
  }

  using Numbers = std::pmr::vector<uint32_t>;
  MergeIndex index_;
  std::pmr::vector<Entry> entries_;
  std::array<Numbers, 2> site_entries_;
};

// The later of two differing versions; at the same time a deletion wins
// over a change (it was made knowing that version), then the greater texts.
const Version& Newer(const Version& a, const Version& b) {
  if (a.When() != b.When()) return a.When() > b.When() ? a : b;
  if (!a.has_site()) return a;
  if (!b.has_site()) return b;
  const LongSiteView va = a.View(), vb = b.View();
  if (va.fields != vb.fields) return va.fields > vb.fields ? a : b;
  return va.created >= vb.created ? a : b;
}

struct Decision {
  Version kept;
  bool chosen = false;  // both sides changed: a choice was made
};

Decision Decide(const Version& ours, const Version& theirs, const Version* base) {
  if (ours == theirs) return {ours, false};
  // The same texts saved at different times: nothing to choose.
  if (ours.has_site() && theirs.has_site() && ours.View().fields == theirs.View().fields) {
    return {Newer(ours, theirs), false};
  }
  if (base) {
    if (ours == *base) return {theirs, false};
    if (theirs == *base) return {ours, false};
  } else {
    // A table that never had the site has no say in it.
    if (!ours.has_site() && ours.deleted == kNever) return {theirs, false};
    if (!theirs.has_site() && theirs.deleted == kNever) return {ours, false};
  }
  return {Newer(ours, theirs), true};
}

std::string NoteFor(const Decision& d, const Version& ours, const Version& theirs) {
  const Version& named = d.kept.has_site() ? d.kept : (ours.has_site() ? ours : theirs);
  std::string_view what;
  if (!ours.has_site() || !theirs.has_site()) {
    what = d.kept.has_site() ? "changed after it was deleted on the other side; the change kept"
                             : "deleted after it was changed on the other side; deleted";
  } else {
    what = d.kept.site.data() == ours.site.data()
               ? "changed on both sides; this file's newer version kept"
               : "changed on both sides; the other file's newer version kept";
  }
  // Made in one piece: a merge may note thousands of sites.
  const std::string_view name = named.View().Text(Field::kSiteName);
  std::string line;
  line.reserve(name.size() + 2 + what.size());
  line.append(name).append(": ").append(what);
  return line;
}

}  // namespace

platform::Status MergeLongTables(const LongTableView& ours, const LongTableView& theirs,
                                 const LongTableView* base, HeldLongTable* merged,
                                 MergeSummary* summary) {
  // The index, its entries and the list of sites are fresh memory of
  // megabytes: on large pages, a few page faults rather than one a 4 KiB.
  platform::LargePageMemory memory;
  IdTable ids(ours, theirs, base, &memory);
  // Where each merged site's bytes lie, in ours or theirs.
  std::pmr::vector<std::span<const uint8_t>> sites(&memory);
  std::vector<Tombstone> tombstones;
  MergeSummary tally;
  sites.reserve(ours.size() + theirs.size());

  const auto settle = [&](IdTable::Entry& entry) {
    const Version& o = entry.versions[0];
    const Version& t = entry.versions[1];
    const Version& b = entry.versions[2];
    const Decision d = Decide(o, t, base ? &b : nullptr);
    if (d.chosen) tally.notes.push_back(NoteFor(d, o, t));
    if (d.kept.has_site()) {
      if (!o.has_site()) {
        ++tally.added;
      } else if (d.kept.site.data() != o.site.data() && d.kept.View().fields != o.View().fields) {
        ++tally.changed;
      }
      sites.push_back(d.kept.site);
      entry.alive = true;
    } else if (o.has_site()) {
      ++tally.deleted;
    }
  };
  for (size_t i = 0; i < ours.size(); ++i) settle(ids.OfSite(0, i));
  for (size_t i = 0; i < theirs.size(); ++i) {
    IdTable::Entry& entry = ids.OfSite(1, i);
    if (!entry.versions[0].has_site()) settle(entry);
  }
  if (sites.size() > kMaxLongSites) {
    return platform::Status::Failure(platform::ErrorKind::kRefused, EFBIG,
                                     "The merged table would hold " + std::to_string(sites.size()) +
                                         " sites, more than 32,767; nothing was merged");
  }

  // Tombstones of both, the later time where both have one, none for a
  // site that lives on.
  for (const LongTableView* table : {&ours, &theirs}) {
    for (size_t i = 0; i < table->tombstone_count(); ++i) {
      const Tombstone tomb = DecodeTombstone(table->TombstoneBytes(i));
      IdTable::Entry& entry = ids.Of(tomb.id);
      if (entry.alive || entry.buried) continue;
      entry.buried = true;
      tombstones.push_back(
          {tomb.id, std::max(entry.versions[0].deleted, entry.versions[1].deleted)});
    }
  }
  if (tombstones.size() > kMaxTombstones) {
    std::stable_sort(tombstones.begin(), tombstones.end(),
                     [](const Tombstone& a, const Tombstone& b) { return a.deleted > b.deleted; });
    tombstones.resize(kMaxTombstones);
  }
  merged->Gather(sites, tombstones);
  *summary = std::move(tally);
  return {};
}

void AdoptKnownIds(const LongTableView& known, LongTable* converted, std::vector<bool>* adopted) {
  using Texts = std::array<std::string_view, kFieldCount>;
  struct FieldsHash {
    size_t operator()(const Texts* f) const {
      size_t h = 0;
      for (const std::string_view text : *f) h = h * 1000003u ^ std::hash<std::string_view>()(text);
      return h;
    }
  };
  struct FieldsEqual {
    bool operator()(const Texts* a, const Texts* b) const { return *a == *b; }
  };
  std::vector<LongSiteView> known_sites;
  known_sites.reserve(known.size());
  for (size_t i = 0; i < known.size(); ++i) {
    known_sites.push_back(ViewLongSite(known.SiteBytes(i).data()));
  }
  std::unordered_multimap<const Texts*, const LongSiteView*, FieldsHash, FieldsEqual> by_texts;
  by_texts.reserve(known_sites.size());
  for (const LongSiteView& site : known_sites) by_texts.emplace(&site.fields, &site);
  std::unordered_map<SiteId, bool, IdHash> used;
  for (const LongSite& site : converted->sites) used.emplace(site.id, true);
  adopted->resize(converted->sites.size(), false);
  for (size_t i = 0; i < converted->sites.size(); ++i) {
    LongSite& site = converted->sites[i];
    if ((*adopted)[i]) continue;
    const Texts texts = ViewOf(site.fields);
    auto it = by_texts.find(&texts);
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
