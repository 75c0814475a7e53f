// The merge of long tables, which works on the tables' bytes, against a
// plain merge of values written here from the rules alone (a linear search
// by id, no index, no bytes), on many small random tables: adds on both
// sides (the same id too), edits on both sides with clocks ahead, behind
// and equal, deletions with and without tombstones, with and without the
// common ancestor.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "sites/long_layout/held_long_table.h"
#include "sites/merge/merge_tables.h"

namespace sites {
namespace {

// Lower than any time the tables carry, so an id that a table doesn't mention loses to any change
// or deletion in Later. It also marks "no tombstone" in MergeByValue.
constexpr LongTime kNever = std::numeric_limits<LongTime>::min();

// What a table says of an id, looked up the slow way.
struct Said {
  std::optional<LongSite> site;
  LongTime deleted = kNever;

  LongTime When() const { return site ? site->changed : deleted; }
  // Deletion times are left out: two sides without the site are equal even if one has a tombstone
  // and the other never heard of the id. So a side that merely lost a tombstone the base had still
  // counts as unchanged.
  bool operator==(const Said& other) const {
    if (!site || !other.site) return site.has_value() == other.site.has_value();
    return *site == *other.site;
  }
};

Said SaidOf(const LongTable& table, const SiteId& id) {
  Said said;
  for (const LongSite& site : table.sites) {
    if (site.id == id) said.site = site;
  }
  for (const Tombstone& tomb : table.tombstones) {
    if (tomb.id == id) said.deleted = tomb.deleted;
  }
  return said;
}

// Picks the same winner whichever way round the sides are passed. The later time wins; at equal
// times a deletion beats a site, then the greater field texts win, then the later creation. Two
// edits at the same moment whose names are "a" and "b" give "b" from either side.
Said Later(const Said& a, const Said& b) {
  if (a.When() != b.When()) return a.When() > b.When() ? a : b;
  if (!a.site) return a;
  if (!b.site) return b;
  if (a.site->fields != b.site->fields) return a.site->fields > b.site->fields ? a : b;
  return a.site->created >= b.site->created ? a : b;
}

struct Reference {
  LongTable table;
  MergeSummary summary;
};

Reference MergeByValue(const LongTable& ours, const LongTable& theirs, const LongTable* base) {
  Reference out;
  // Our sites in our order, then the ones only theirs has, in their order; the merged sites come
  // out in this order. An id known only by tombstones isn't listed, so for each id here at least
  // one of o and t has a site.
  std::vector<SiteId> order;
  for (const LongSite& site : ours.sites) order.push_back(site.id);
  for (const LongSite& site : theirs.sites) {
    if (std::find(order.begin(), order.end(), site.id) == order.end()) order.push_back(site.id);
  }
  std::vector<SiteId> alive;
  for (const SiteId& id : order) {
    const Said o = SaidOf(ours, id), t = SaidOf(theirs, id);
    Said kept;
    bool chosen = false;
    if (o == t) {
      kept = o;
    } else if (o.site && t.site && o.site->fields == t.site->fields) {
      // The texts agree and only the times differ, so the newer times are taken without a note.
      kept = Later(o, t);
    } else if (base && o == SaidOf(*base, id)) {
      // Our side still says what the base said, so theirs is taken even if its clock is behind or
      // the site is gone there. The next branch is the mirror image.
      kept = t;
    } else if (base && t == SaidOf(*base, id)) {
      kept = o;
    } else if (!base && !o.site && o.deleted == kNever) {
      // With no base, an id that ours has neither as a site nor as a tombstone is taken as new on
      // their side, not as deleted on ours.
      kept = t;
    } else if (!base && !t.site && t.deleted == kNever) {
      kept = o;
    } else {
      kept = Later(o, t);
      // Both sides moved away from the base, or there is no base to tell which one did. Only such
      // a choice by time gets a note.
      chosen = true;
    }
    if (chosen) {
      // When the deletion won, the name comes from the side that still had the site; one of them
      // must, or the id would not be in order.
      const LongSite& named = kept.site ? *kept.site : (o.site ? *o.site : *t.site);
      std::string note = named.Text(Field::kSiteName) + ": ";
      if (!o.site || !t.site) {
        note += kept.site ? "changed after it was deleted on the other side; the change kept"
                          : "deleted after it was changed on the other side; deleted";
      } else {
        note += *kept.site == *o.site
                    ? "changed on both sides; this file's newer version kept"
                    : "changed on both sides; the other file's newer version kept";
      }
      out.summary.notes.push_back(note);
    }
    // The counts are seen from our table: a site whose times alone differ is not counted as
    // changed, and a deletion counts only if ours still had the site.
    if (kept.site) {
      if (!o.site) {
        ++out.summary.added;
      } else if (kept.site->fields != o.site->fields) {
        ++out.summary.changed;
      }
      out.table.sites.push_back(*kept.site);
      alive.push_back(id);
    } else if (o.site) {
      ++out.summary.deleted;
    }
  }
  // Tombstones follow once all surviving sites are known, since a surviving site drops its
  // tombstone. Each id is buried once, at its first place, with the later time: deleted at 1 in
  // ours and at 3 in theirs gives one tombstone with 3.
  for (const LongTable* table : {&ours, &theirs}) {
    for (const Tombstone& tomb : table->tombstones) {
      const bool lives = std::find(alive.begin(), alive.end(), tomb.id) != alive.end();
      const bool buried = std::any_of(out.table.tombstones.begin(), out.table.tombstones.end(),
                                      [&](const Tombstone& t) { return t.id == tomb.id; });
      if (lives || buried) continue;
      out.table.tombstones.push_back(
          {tomb.id, std::max(SaidOf(ours, tomb.id).deleted, SaidOf(theirs, tomb.id).deleted)});
    }
  }
  return out;
}

// Small tables drawn from few ids, texts and times, so that equal texts,
// equal times and the same id on both sides come up often.
class Tables {
 public:
  // The tables depend on the seed and on the order of the calls that draw from random_, so an
  // added or moved draw changes every later table of that seed. The standard library's
  // distributions and shuffle also have a say, so a seed may give other tables elsewhere.
  explicit Tables(uint32_t seed) : random_(seed) {}

  LongTable Base() {
    LongTable table;
    for (uint8_t n = 0; n < kIds; ++n) {
      // Of ten rolls, six give a site, one a tombstone, and three leave the id unknown to the
      // base, free to be added by either side later.
      const int roll = Pick(10);
      if (roll < 6) {
        table.sites.push_back(Site(n));
      } else if (roll < 7) {
        table.tombstones.push_back({Id(n), Time()});
      }
    }
    return table;
  }

  // One machine's copy of `base` after some work apart.
  LongTable ChangedFrom(const LongTable& base) {
    LongTable table;
    for (const LongSite& site : base.sites) {
      const int roll = Pick(10);
      if (roll < 4) {
        table.sites.push_back(site);
      } else if (roll < 7) {
        LongSite edited = site;
        edited.Text(Pick(2) ? Field::kPassword : Field::kSiteName) = Text();
        // Not held to be at or after created, nor after the old change time, so an edit can look
        // older than what it replaced. The text drawn may also equal the old one, leaving an edit
        // of the times alone.
        edited.changed = Time();
        table.sites.push_back(edited);
      } else if (roll < 9) {
        table.tombstones.push_back({site.id, Time()});
      }  // else gone without a tombstone (dropped beyond the limit)
    }
    for (const Tombstone& tomb : base.tombstones) {
      if (Pick(4) != 0) table.tombstones.push_back(tomb);
    }
    // Sites the base never had: some ids are likely added on both sides.
    for (uint8_t n = 0; n < kIds; ++n) {
      const SiteId id = Id(n);
      const bool known = std::any_of(base.sites.begin(), base.sites.end(),
                                     [&](const LongSite& s) { return s.id == id; }) ||
                         std::any_of(base.tombstones.begin(), base.tombstones.end(),
                                     [&](const Tombstone& t) { return t.id == id; });
      if (known) continue;
      const int roll = Pick(6);
      if (roll < 2) {
        table.sites.push_back(Site(n));
      } else if (roll < 3) {
        table.tombstones.push_back({id, Time()});
      }
    }
    // Puts the sites in an order unlike the base's and the other side's, so a merge that relied on
    // matching positions or sorted ids would be caught.
    std::shuffle(table.sites.begin(), table.sites.end(), random_);
    return table;
  }

 private:
  static constexpr uint8_t kIds = 14;

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  static SiteId Id(uint8_t n) {
    SiteId id{};
    // The sum wraps at 256, yet the ids stay distinct because 37 is odd. Their byte order is not
    // that of n: the first byte is 222 for n = 6 and 3 for n = 7.
    for (size_t i = 0; i < id.size(); ++i) id[i] = static_cast<uint8_t>(n * 37 + i * 11);
    return id;
  }
  LongTime Time() { return 1'767'000'000'000'000'000 + Pick(5); }
  std::string Text() {
    static const char* const kTexts[] = {"a", "b", "ü", "漢字", ""};
    return kTexts[Pick(5)];
  }
  LongSite Site(uint8_t n) {
    LongSite site;
    site.id = Id(n);
    site.created = Time();
    site.changed = std::max(site.created, Time());
    site.fields = {Text(), "https://" + std::to_string(n % 3) + ".example/", "", "user", Text(),
                   ""};
    return site;
  }

  std::mt19937 random_;
};

MergeSide BytesSide(const HeldLongTable& held) {
  MergeSide side;
  side.layout = Layout::kLong;
  side.bytes = held.View();
  side.subject = "SITES.DAT";
  return side;
}

TEST(MergeLongRandomTest, TheMergeOfBytesMakesWhatAMergeOfValuesMakes) {
  for (uint32_t seed = 1; seed <= 600; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Tables tables(seed);
    const LongTable base = tables.Base();
    const LongTable ours = tables.ChangedFrom(base);
    const LongTable theirs = tables.ChangedFrom(base);
    // Odd seeds merge without the base. Even seeds pass it, unless it drew no sites; the reference
    // below must get the base in just the same cases.
    const bool three_way = seed % 2 == 0 && !base.sites.empty();

    HeldLongTable held_ours(std::pmr::new_delete_resource());
    HeldLongTable held_theirs(std::pmr::new_delete_resource());
    HeldLongTable held_base(std::pmr::new_delete_resource());
    held_ours.Assign(ours);
    held_theirs.Assign(theirs);
    held_base.Assign(base);
    const MergeSide base_side = BytesSide(held_base);
    MergedTable merged;
    const platform::Status s = MergeTables(BytesSide(held_ours), BytesSide(held_theirs),
                                           three_way ? &base_side : nullptr, 0, &merged);
    ASSERT_TRUE(s.ok()) << s.message();

    const Reference expected = MergeByValue(ours, theirs, three_way ? &base : nullptr);
    ASSERT_EQ(merged.layout, Layout::kLong);
    EXPECT_EQ(merged.table.ToTable(), expected.table);
    EXPECT_EQ(merged.summary, expected.summary);
    EXPECT_EQ(merged.same_as_ours, expected.table == ours);
    // The bytes are a file of the layout, the ones the values make.
    LongTable parsed;
    ASSERT_TRUE(ParseLongTable(merged.table.bytes(), "merged", &parsed).ok());
    std::string serialized;
    SerializeLongTable(expected.table, &serialized);
    // Comparing whole files also checks the order of sites and tombstones, so MergeByValue has to
    // produce the same order as MergeTables, not just the same set.
    EXPECT_EQ(std::string(merged.table.bytes().begin(), merged.table.bytes().end()), serialized);
  }
}

}  // namespace
}  // namespace sites
