// The whole-table changes on a long-field file: the sort, the deletion with
// its tombstones, the sorted add and the edit, and the backup; each leaves a
// file that reads back as the table in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sites/backup.h"
#include "sites/data_file.h"
#include "sites/deletion.h"
#include "sites/long_layout/long_table.h"
#include "sites/site_edits.h"
#include "sites/site_table.h"
#include "sites/sort_command.h"
#include "support/sites/site_file_fixture.h"

namespace sites {
namespace {

using testing_support::ReadBytes;
using testing_support::WriteBytes;

constexpr LongTime kThen = 1'700'000'000'000'000'000;

LongSite MakeSite(const std::string& name, uint8_t id, const std::string& password = "") {
  LongSite site;
  site.id.fill(id);
  site.created = kThen;
  site.changed = kThen + id;
  site.Text(Field::kSiteName) = name;
  site.Text(Field::kAddress) = "https://" + std::to_string(id) + ".example/";
  site.Text(Field::kPassword) = password;
  return site;
}

class LongFileChangesTest : public testing_support::SiteFileTest {
 protected:
  void WriteLong(const LongTable& table) {
    CloseDataFile(state);
    std::string bytes;
    SerializeLongTable(table, &bytes);
    WriteBytes(state.data_file_name, bytes);
    ASSERT_TRUE(ReopenDataFile(state).ok());
    ASSERT_EQ(state.layout, Layout::kLong);
  }

  // The file read back; it must be what the state holds.
  LongTable OnDisk() {
    const std::string bytes = DataBytes();
    LongTable table;
    const platform::Status parsed = ParseLongTable(
        {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, "SITES.DAT", &table);
    EXPECT_TRUE(parsed.ok()) << parsed.message();
    EXPECT_TRUE(table == state.long_table.ToTable()) << "the table in memory is not the file's";
    EXPECT_EQ(state.record_count, static_cast<int>(table.sites.size()));
    return table;
  }

  static std::vector<std::string> Names(const LongTable& table) {
    std::vector<std::string> names;
    for (const LongSite& site : table.sites) names.push_back(site.Text(Field::kSiteName));
    return names;
  }
};

TEST_F(LongFileChangesTest, TheSortOrdersByFoldedNameKeepsSitesWholeAndWritesNothingWhenInOrder) {
  LongTable table;
  table.sites = {MakeSite("\xe6\x9d\xb1\xe4\xba\xac", 1, "\xd0\x9f\xd0\xb0\xd1\x80"),  // 東京
                 MakeSite("zulu", 2),
                 MakeSite("\xc3\x89"
                          "cole",
                          3, "pw"),  // École
                 MakeSite("ecole", 4)};
  table.tombstones = {{{9}, kThen}};
  WriteLong(table);
  state.marks.Toggle(2);
  ASSERT_TRUE(SortDataFile(state).ok());
  const LongTable sorted = OnDisk();
  // "ecole" and "École" fold alike; e (U+0065) comes before É (U+00C9).
  EXPECT_EQ(Names(sorted), (std::vector<std::string>{"ecole",
                                                     "\xc3\x89"
                                                     "cole",
                                                     "zulu", "\xe6\x9d\xb1\xe4\xba\xac"}));
  EXPECT_EQ(sorted.sites[1], table.sites[2]) << "a site moves whole, times and id unchanged";
  EXPECT_EQ(sorted.sites[3], table.sites[0]);
  EXPECT_EQ(sorted.tombstones, table.tombstones);
  EXPECT_TRUE(state.marks.IsMarked(2)) << "marks stay on their numbers";

  // In order already: the file is not written again.
  const std::string before = DataBytes();
  bool replaced = true;
  ASSERT_TRUE(SortDataFile(state).ok());
  EXPECT_TRUE(DataBytes() == before);
  ASSERT_TRUE(CheckDataFile(state, &replaced).ok());
  EXPECT_FALSE(replaced);
}

TEST_F(LongFileChangesTest, DeletedSitesLeaveTombstonesAndTheOldestGoPastTheLimit) {
  LongTable table;
  table.sites = {MakeSite("a", 1), MakeSite("b", 2), MakeSite("c", 3), MakeSite("d", 4)};
  WriteLong(table);
  const LongTime before = NowForSites();
  state.marks.Toggle(3);
  const DeletionResult marked_and_one = DeleteRecords(state, 1);
  ASSERT_TRUE(marked_and_one.backup.ok() && marked_and_one.rewrite.ok());
  LongTable now = OnDisk();
  EXPECT_EQ(Names(now), (std::vector<std::string>{"b", "d"}));
  ASSERT_EQ(now.tombstones.size(), 2u);
  EXPECT_EQ(now.tombstones[0].id, table.sites[0].id);
  EXPECT_EQ(now.tombstones[1].id, table.sites[2].id);
  EXPECT_GE(now.tombstones[0].deleted, before);
  EXPECT_LE(now.tombstones[0].deleted, NowForSites());
  EXPECT_EQ(now.sites[1], table.sites[3]) << "the sites kept are unchanged";

  // A table at the tombstones' limit: the oldest go, the new ones stay.
  table.sites = {MakeSite("keep", 1), MakeSite("gone", 2)};
  table.tombstones.clear();
  for (uint32_t i = 0; i < kMaxTombstones; ++i) {
    Tombstone t;
    t.id.fill(0xEE);
    for (int b = 0; b < 4; ++b) t.id[b] = static_cast<uint8_t>(i >> (8 * b));
    t.deleted = kThen + (i == 0 ? 1'000'000 : static_cast<LongTime>(i % 1000));
    table.tombstones.push_back(t);
  }
  WriteLong(table);
  state.marks.Toggle(2);
  ASSERT_TRUE(DeleteRecords(state, 0).rewrite.ok());
  now = OnDisk();
  EXPECT_EQ(Names(now), std::vector<std::string>{"keep"});
  ASSERT_EQ(now.tombstones.size(), kMaxTombstones);
  EXPECT_EQ(now.tombstones.back().id, table.sites[1].id) << "the newest tombstone is kept";
  // Of the times kThen + 0 (tombstone 1000, 2000, ... among others) the
  // first in the table went: the oldest time, table order among equals.
  for (const Tombstone& t : now.tombstones) {
    EXPECT_FALSE(t.id[0] == 0xE8 && t.id[1] == 0x03 && t.id[2] == 0 && t.id[3] == 0)
        << "tombstone 1000 (of the oldest time, first of them) is kept";
  }
  EXPECT_FALSE(state.marks.AnyMarked());
}

TEST_F(LongFileChangesTest, TheSortedAddAndTheEditKeepIdsAndTimesAndRefuseBadText) {
  LongTable table;
  table.sites = {MakeSite("alpha", 1), MakeSite("omega", 2)};
  WriteLong(table);
  Site added(Layout::kLong);
  added.Text(Field::kSiteName) = "M\xc3\xaf";  // Mï, between alpha and omega as "mi"
  added.Text(Field::kPassword) = std::string(200, 'x');
  const LongTime before = NowForSites();
  ASSERT_TRUE(AddSite(state, added).ok());
  LongTable now = OnDisk();
  EXPECT_EQ(Names(now), (std::vector<std::string>{"alpha", "M\xc3\xaf", "omega"}));
  const LongSite& fresh = now.sites[1];
  EXPECT_EQ(fresh.Text(Field::kPassword), std::string(200, 'x')) << "whole, not cut";
  EXPECT_NE(fresh.id, SiteId{});
  EXPECT_GE(fresh.created, before);
  EXPECT_EQ(fresh.created, fresh.changed);

  // An edit keeps id and created, moves changed, and stays in its place.
  Site edited = SiteAt(state, 3);
  edited.Text(Field::kComment) = "caf\xc3\xa9";
  ASSERT_TRUE(SaveEditedSite(state, 3, edited).ok());
  now = OnDisk();
  EXPECT_EQ(now.sites[2].id, table.sites[1].id);
  EXPECT_EQ(now.sites[2].created, kThen);
  EXPECT_GE(now.sites[2].changed, before);
  EXPECT_EQ(now.sites[2].Text(Field::kComment), "caf\xc3\xa9");

  // A DOS site given to a long file comes over as its glyphs.
  Site dos(Layout::kDos);
  dos.Text(Field::kSiteName) = "\x84rger";  // ärger in code page 437
  ASSERT_TRUE(AddSite(state, dos).ok());
  EXPECT_EQ(OnDisk().sites[1].Text(Field::kSiteName), "\xc3\xa4rger");

  // Text no long field holds is refused before anything is written.
  const std::string file = DataBytes();
  for (const std::string& bad : {std::string("tab\there"), std::string("\xff"),
                                 std::string("e\xcc\x81"),  // not NFC
                                 std::string(256, 'n')}) {
    Site wrong(Layout::kLong);
    wrong.Text(Field::kSiteName) = bad;
    EXPECT_EQ(AddSite(state, wrong).kind(), platform::ErrorKind::kRefused);
    EXPECT_EQ(SaveEditedSite(state, 1, wrong).kind(), platform::ErrorKind::kRefused);
    EXPECT_TRUE(DataBytes() == file);
  }
  EXPECT_EQ(state.record_count, 4);
}

// The same calls on a DOS file write the records as the record buffer's
// paths always did.
TEST_F(LongFileChangesTest, OnADosFileTheAddAndTheEditWriteRecordsAsBefore) {
  WriteSites({{"beta"}, {"delta"}});
  Site added(Layout::kDos);
  added.Text(Field::kSiteName) = "\x84rger";
  added.Text(Field::kAddress) = "https://a.example/";
  ASSERT_TRUE(AddSite(state, added).ok());
  Site edited = SiteAt(state, 1);
  ASSERT_EQ(edited.Text(Field::kSiteName), "beta");
  edited.Text(Field::kComment) = "note";
  ASSERT_TRUE(SaveEditedSite(state, 1, edited).ok());
  EXPECT_TRUE(DataBytes() == testing_support::TableBytes({{"beta", "", "", "", "", "note"},
                                                          {"delta"},
                                                          {"\x84rger", "https://a.example/"}}));
  EXPECT_EQ(state.layout, Layout::kDos);
}

TEST_F(LongFileChangesTest, TheBackupIsTheFileAsItLies) {
  LongTable table;
  table.sites = {MakeSite("\xe6\x9d\xb1", 1, "secret")};
  table.tombstones = {{{7}, kThen}};
  WriteLong(table);
  WriteSettings("[General]\r\nBackups=" + dir.File("BACK.DAT") + "\r\n");
  ASSERT_TRUE(BackupDataFile(state).ok());
  EXPECT_TRUE(ReadBytes(dir.File("BACK.DAT")) == DataBytes());
  // The deletion backs up first, the table as it was.
  const std::string before = DataBytes();
  state.marks.Toggle(1);
  ASSERT_TRUE(DeleteRecords(state, 0).rewrite.ok());
  EXPECT_TRUE(ReadBytes(dir.File("BACK.DAT")) == before);
}

}  // namespace
}  // namespace sites
