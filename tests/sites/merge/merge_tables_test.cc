// Merging two copies of the table (three with git's ancestor): long sites
// by id with the newest change winning and deletions kept by tombstones,
// DOS sites by name, address and user name with differing versions kept
// twice and marked, and DOS tables merged into long ones without doubling
// the sites they share.
#include "sites/merge/merge_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/sites/site_file_fixture.h"

namespace sites {
namespace {

using testing_support::SiteFields;
using testing_support::TableBytes;

constexpr LongTime kT = 1'767'000'000'000'000'000;

SiteId Id(uint8_t n) {
  SiteId id{};
  id[0] = n;
  id[15] = 0xA5;
  return id;
}

// Site n: a name of its own ("é" and "漢" so the texts are UTF-8), changed at kT + changed.
LongSite Long(uint8_t n, const std::string& password, LongTime changed = 0) {
  LongSite site;
  site.id = Id(n);
  site.created = kT;
  site.changed = kT + changed;
  site.fields = {"site é " + std::to_string(n),
                 "https://" + std::to_string(n) + ".example/",
                 "漢",
                 "user",
                 password,
                 ""};
  return site;
}

Tombstone Tomb(uint8_t n, LongTime deleted) { return {Id(n), kT + deleted}; }

MergeSide LongSide(const LongTable& table) {
  MergeSide side;
  side.layout = Layout::kLong;
  side.table = &table;
  side.subject = "SITES.DAT";
  return side;
}

MergeSide DosSide(const std::string& records) {
  MergeSide side;
  side.layout = Layout::kDos;
  side.records = {reinterpret_cast<const uint8_t*>(records.data()), records.size()};
  side.subject = "SITES.DAT";
  return side;
}

std::vector<std::string> Passwords(const LongTable& table) {
  std::vector<std::string> out;
  for (const LongSite& site : table.sites) {
    out.push_back(std::to_string(site.id[0]) + "=" + site.Text(Field::kPassword));
  }
  return out;
}

struct LongMerge {
  std::vector<std::string> passwords;
  std::vector<SiteId> tombstones;
  MergeSummary summary;
};

LongMerge MergeLong(const LongTable& ours, const LongTable& theirs,
                    const LongTable* base = nullptr) {
  MergedTable merged;
  const MergeSide base_side = base ? LongSide(*base) : MergeSide();
  const platform::Status s =
      MergeTables(LongSide(ours), LongSide(theirs), base ? &base_side : nullptr, kT, &merged);
  EXPECT_TRUE(s.ok()) << s.message();
  EXPECT_EQ(merged.layout, Layout::kLong);
  // What is merged must be a table the layout can hold.
  LongTable back;
  EXPECT_TRUE(ParseLongTable(merged.table.bytes(), "x", &back).ok());
  LongMerge out{Passwords(back), {}, merged.summary};
  for (const Tombstone& t : back.tombstones) out.tombstones.push_back(t.id);
  return out;
}

TEST(MergeLongTest, EachSideAddsAndChangesTheNewerVersionWinsEitherWayRound) {
  LongTable ours{{Long(1, "a"), Long(2, "b", 30), Long(3, "c")}, {}};
  LongTable theirs{{Long(1, "a"), Long(2, "B", 20), Long(3, "C", 40), Long(5, "e")}, {}};
  ours.sites.push_back(Long(4, "d"));
  const LongMerge one = MergeLong(ours, theirs);
  EXPECT_EQ(one.passwords, (std::vector<std::string>{"1=a", "2=b", "3=C", "4=d", "5=e"}));
  EXPECT_EQ(one.summary.added, 1);
  EXPECT_EQ(one.summary.changed, 1);
  EXPECT_EQ(one.summary.deleted, 0);
  ASSERT_EQ(one.summary.notes.size(), 2u);
  EXPECT_EQ(one.summary.notes[0],
            "site é 2: changed on both sides; this file's newer version kept");
  EXPECT_EQ(one.summary.notes[1],
            "site é 3: changed on both sides; the other file's newer version kept");

  // The other machine merging this one's copy ends with the same sites.
  LongMerge two = MergeLong(theirs, ours);
  std::vector<std::string> a = one.passwords;
  std::sort(a.begin(), a.end());
  std::sort(two.passwords.begin(), two.passwords.end());
  EXPECT_EQ(a, two.passwords);

  // Versions saved at the same moment are chosen by their texts, the same
  // from either side.
  LongTable x{{Long(1, "x", 9)}, {}};
  LongTable y{{Long(1, "y", 9)}, {}};
  EXPECT_EQ(MergeLong(x, y).passwords, MergeLong(y, x).passwords);
}

TEST(MergeLongTest, ADeletionTravelsAsATombstoneAndLosesOnlyToALaterChange) {
  struct Case {
    const char* what;
    LongTable ours, theirs;
    std::vector<std::string> passwords;
    bool tombstone_kept;
    int deleted;
  };
  const Case cases[] = {
      {"deleted there after the last change here",
       {{Long(1, "a", 10)}, {}},
       {{}, {Tomb(1, 20)}},
       {},
       true,
       1},
      {"changed here after it was deleted there",
       {{Long(1, "a", 30)}, {}},
       {{}, {Tomb(1, 20)}},
       {"1=a"},
       false,
       0},
      {"deleted here, the other copy still has the old site",
       {{}, {Tomb(1, 20)}},
       {{Long(1, "a", 10)}, {}},
       {},
       true,
       0},
      {"deleted here, changed there afterwards",
       {{}, {Tomb(1, 20)}},
       {{Long(1, "A", 25)}, {}},
       {"1=A"},
       false,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LongMerge m = MergeLong(c.ours, c.theirs);
    EXPECT_EQ(m.passwords, c.passwords);
    EXPECT_EQ(m.tombstones.size(), c.tombstone_kept ? 1u : 0u);
    EXPECT_EQ(m.summary.deleted, c.deleted);
  }
}

TEST(MergeLongTest, TheAncestorTellsAOneSidedChangeWhateverTheClocksSay) {
  const LongTable base{{Long(1, "a", 50), Long(2, "b", 50), Long(3, "c", 50)}, {}};
  // Theirs changed 1 with a clock behind, and removed 2 with no tombstone;
  // ours changed 3 later than theirs did.
  const LongTable ours{{Long(1, "a", 50), Long(2, "b", 50), Long(3, "c3", 70)}, {}};
  const LongTable theirs{{Long(1, "A", 10), Long(3, "C3", 60)}, {}};
  const LongMerge m = MergeLong(ours, theirs, &base);
  EXPECT_EQ(m.passwords, (std::vector<std::string>{"1=A", "3=c3"}));
  EXPECT_EQ(m.summary.changed, 1);
  EXPECT_EQ(m.summary.deleted, 1);
  ASSERT_EQ(m.summary.notes.size(), 1u);  // only site 3 was changed on both sides
  EXPECT_NE(m.summary.notes[0].find("site é 3"), std::string::npos);
  // Without the ancestor the older change of site 1 would lose.
  EXPECT_EQ(MergeLong(ours, theirs).passwords[0], "1=a");
}

TEST(MergeLongTest, AMergeBeyondTheLayoutsLimitIsRefused) {
  LongTable ours, theirs;
  for (uint32_t i = 0; i < kMaxLongSites; ++i) {
    LongSite site = Long(0, "p");
    site.id[1] = static_cast<uint8_t>(i);
    site.id[2] = static_cast<uint8_t>(i >> 8);
    ours.sites.push_back(site);
    if (i < 2) {
      site.id[3] = 1;
      theirs.sites.push_back(site);
    }
  }
  MergedTable merged;
  const platform::Status s = MergeTables(LongSide(ours), LongSide(theirs), nullptr, kT, &merged);
  EXPECT_EQ(s.kind(), platform::ErrorKind::kRefused);
  EXPECT_NE(s.message().find("32769 sites"), std::string::npos) << s.message();
}

struct DosResult {
  std::vector<std::string> passwords;  // name=password of each record
  std::vector<int> marked;
  MergeSummary summary;
  bool same_as_ours;
};

DosResult MergeDos(const std::vector<SiteFields>& ours, const std::vector<SiteFields>& theirs,
                   const std::vector<SiteFields>* base = nullptr) {
  const std::string o = TableBytes(ours), t = TableBytes(theirs);
  const std::string b = base ? TableBytes(*base) : "";
  const MergeSide base_side = DosSide(b);
  MergedTable merged;
  EXPECT_TRUE(MergeTables(DosSide(o), DosSide(t), base ? &base_side : nullptr, kT, &merged).ok());
  EXPECT_EQ(merged.layout, Layout::kDos);
  DosResult out{{}, merged.marked, merged.summary, merged.same_as_ours};
  for (const uint8_t* record : merged.records) {
    SiteRecord r;
    std::copy_n(record, kRecordSize, r.bytes.begin());
    out.passwords.push_back(r.TrimmedField(Field::kSiteName) + "=" +
                            r.TrimmedField(Field::kPassword));
  }
  return out;
}

TEST(MergeDosTest, EqualSitesBecomeOneAndDifferingOnesAreKeptTwiceAndMarked) {
  const std::vector<SiteFields> ours = {{"mail", "https://m", "", "ann", "pw1"},
                                        {"bank", "https://b", "", "ann", "old"},
                                        {"shop", "https://s", "", "", "x"}};
  const std::vector<SiteFields> theirs = {{"bank", "https://b", "", "ann", "new"},
                                          {"mail", "https://m", "", "ann", "pw1"},
                                          {"news", "https://n", "", "", "y"},
                                          {"bank", "https://b", "", "bob", "other user"}};
  const DosResult m = MergeDos(ours, theirs);
  EXPECT_EQ(m.passwords, (std::vector<std::string>{"mail=pw1", "bank=old", "shop=x", "bank=new",
                                                   "news=y", "bank=other user"}));
  EXPECT_EQ(m.marked, (std::vector<int>{2, 4}));
  EXPECT_EQ(m.summary.kept_twice, 1);
  EXPECT_EQ(m.summary.added, 2);  // news, and bank for bob (another user name)
  EXPECT_EQ(m.summary.deleted, 0);
  EXPECT_EQ(
      m.summary.notes,
      (std::vector<std::string>{"bank: changed on both sides; both versions kept and marked"}));
  EXPECT_FALSE(m.same_as_ours);

  // The same site added on both, or a copy holding nothing new: nothing to do.
  EXPECT_TRUE(MergeDos(ours, {ours[2], ours[0]}).same_as_ours);
}

TEST(MergeDosTest, WithTheAncestorOneSidedChangesAndDeletionsMergeCleanly) {
  const std::vector<SiteFields> base = {{"a", "https://a", "", "u", "1"},
                                        {"b", "https://b", "", "u", "1"},
                                        {"c", "https://c", "", "u", "1"},
                                        {"d", "https://d", "", "u", "1"},
                                        {"e", "https://e", "", "u", "1"}};
  // Ours: a changed, c changed, d changed, e renamed. Theirs: b deleted,
  // c changed otherwise, d deleted, f added.
  const std::vector<SiteFields> ours = {{"a", "https://a", "", "u", "2"},
                                        {"b", "https://b", "", "u", "1"},
                                        {"c", "https://c", "", "u", "ours"},
                                        {"d", "https://d", "", "u", "2"},
                                        {"e2", "https://e", "", "u", "1"}};
  const std::vector<SiteFields> theirs = {{"a", "https://a", "", "u", "1"},
                                          {"c", "https://c", "", "u", "theirs"},
                                          {"e", "https://e", "", "u", "1"},
                                          {"f", "https://f", "", "u", "1"}};
  const DosResult m = MergeDos(ours, theirs, &base);
  EXPECT_EQ(m.passwords,
            (std::vector<std::string>{"a=2", "c=ours", "d=2", "e2=1", "c=theirs", "f=1"}));
  EXPECT_EQ(m.marked, (std::vector<int>{2, 5}));
  EXPECT_EQ(m.summary.kept_twice, 1);
  EXPECT_EQ(m.summary.deleted, 1);  // b
  EXPECT_EQ(m.summary.added, 1);    // f
  EXPECT_EQ(m.summary.changed, 0);
  EXPECT_EQ(m.summary.notes, (std::vector<std::string>{
                                 "c: changed on both sides; both versions kept and marked",
                                 "d: changed on one side, deleted on the other; the change kept"}));

  // Theirs changed a site ours left alone: taken, counted as a change.
  const DosResult taken = MergeDos(base, ours, &base);
  EXPECT_EQ(taken.passwords, (std::vector<std::string>{"a=2", "b=1", "c=ours", "d=2", "e2=1"}));
  EXPECT_EQ(taken.summary.changed, 3);  // a, c, d in their places
  EXPECT_EQ(taken.summary.added, 1);    // e2, the new name
  EXPECT_EQ(taken.summary.deleted, 1);  // e, the old one
  EXPECT_TRUE(taken.marked.empty());
}

// A site is its whole name, address and user name, each to its last byte,
// and nothing else: the other fields tell versions of one site apart.
TEST(MergeDosTest, TheSiteIsKnownByEveryByteOfItsNameAddressAndUserName) {
  const SiteFields site = {std::string(31, 'n') + "1",
                           std::string(59, 'a') + "1",
                           "type",
                           std::string(14, 'u') + "1",
                           "pw",
                           "comment"};
  const auto with = [&site](size_t field, char last, const char* password) {
    SiteFields changed = site;
    if (field < changed.size()) changed[field].back() = last;
    changed[4] = password;
    return changed;
  };
  struct Case {
    const char* what;
    SiteFields theirs;
    bool same_site;
  };
  const Case cases[] = {
      {"last byte of the name", with(0, '2', "x"), false},
      {"last byte of the address", with(1, '2', "x"), false},
      {"last byte of the user name", with(3, '2', "x"), false},
      {"the type", with(2, 'X', "pw"), true},
      {"the password", with(9, ' ', "other"), true},
      {"the comment", with(5, 'X', "pw"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DosResult m = MergeDos({site}, {c.theirs});
    ASSERT_EQ(m.passwords.size(), 2u);
    EXPECT_EQ(m.summary.kept_twice, c.same_site ? 1 : 0);
    EXPECT_EQ(m.summary.added, c.same_site ? 0 : 1);
    EXPECT_EQ(m.marked, c.same_site ? (std::vector<int>{1, 2}) : std::vector<int>{});
  }
}

TEST(MergeMixedTest, DosSitesMergedIntoALongTableKeepTheIdsOfTheSitesTheyShare) {
  // "é" is 0x82 in code page 437: the DOS copy holds site 3 as it is, and
  // a new site.
  LongTable plain{{Long(3, "c")}, {}};
  plain.sites[0].Text(Field::kSiteType) = "";
  const std::string shared = TableBytes({{"site \x82 3", "https://3.example/", "", "user", "c"},
                                         {"new", "https://new", "", "", "n"}});
  MergedTable merged;
  ASSERT_TRUE(MergeTables(LongSide(plain), DosSide(shared), nullptr, kT, &merged).ok());
  const LongTable kept = merged.table.ToTable();
  ASSERT_EQ(kept.sites.size(), 2u);
  EXPECT_EQ(kept.sites[0], plain.sites[0]);  // one site, its id and times kept
  EXPECT_EQ(kept.sites[1].Text(Field::kSiteName), "new");
  EXPECT_EQ(merged.summary.added, 1);
  EXPECT_FALSE(merged.layout_changed);

  // A DOS data file merging a long copy becomes a long table.
  MergedTable turned;
  const LongTable ours{{Long(1, "a"), Long(2, "b")}, {}};
  const std::string dos = TableBytes({{"other", "https://o.example/"}});
  ASSERT_TRUE(MergeTables(DosSide(dos), LongSide(ours), nullptr, kT, &turned).ok());
  EXPECT_EQ(turned.layout, Layout::kLong);
  EXPECT_TRUE(turned.layout_changed);
  EXPECT_EQ(turned.table.size(), 3u);
}

}  // namespace
}  // namespace sites
