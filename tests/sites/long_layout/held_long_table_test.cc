#include "sites/long_layout/held_long_table.h"

#include <gtest/gtest.h>

#include <memory_resource>
#include <string>
#include <vector>

#include "support/long_table_fixture.h"

namespace sites {
namespace {

using testing_support::LongSiteOf;

std::pmr::memory_resource* Heap() { return std::pmr::new_delete_resource(); }

std::string FileOf(const LongTable& table) {
  std::string bytes;
  SerializeLongTable(table, &bytes);
  return bytes;
}

std::string BytesOf(const HeldLongTable& held) {
  return {reinterpret_cast<const char*>(held.bytes().data()), held.bytes().size()};
}

HeldLongTable::Bytes HeldBytes(const std::string& file) {
  return HeldLongTable::Bytes(file.begin(), file.end(), Heap());
}

LongTable ThreeSites() {
  LongTable table;
  table.sites.push_back(LongSiteOf({testing_support::kTokyo, "https://a.example"}, 1));
  table.sites.push_back(LongSiteOf({"B", "", "", "", testing_support::kFamily}, 2));
  table.sites.push_back(LongSiteOf({testing_support::kCafe, "", "", "", "", "note"}, 3));
  table.tombstones.push_back({SiteId{9}, 5});
  return table;
}

// Whatever the edit, the held bytes are the file of the same table as
// values, and they read back as that table.
TEST(HeldLongTableTest, EditsInPlaceMakeTheFileOfTheEditedTable) {
  LongTable table = ThreeSites();
  HeldLongTable held(Heap());
  const std::string file = FileOf(table);
  // A length past the bytes given reads no further than they go.
  ASSERT_TRUE(held.Take(HeldBytes(file), file.size() + 64, "T").ok());
  ASSERT_EQ(held.ToTable(), table);
  ASSERT_TRUE(held.Take(HeldBytes(file + "spare"), file.size(), "T").ok());
  ASSERT_EQ(held.ToTable(), table);
  const auto agree = [&](const char* step) {
    EXPECT_TRUE(BytesOf(held) == FileOf(table)) << step;
    EXPECT_EQ(held.ToTable(), table) << step;
    EXPECT_EQ(held.tombstone_count(), table.tombstones.size()) << step;
  };
  agree("taken");

  // Longer, then shorter than before, in the middle and at either end.
  const LongSite longer =
      LongSiteOf({testing_support::Repeated(testing_support::kTokyo, 255), "x"}, 2);
  HeldLongTable::Bytes previous(Heap());
  held.ReplaceSite(1, longer, &previous);
  table.sites[1] = longer;
  agree("longer");
  held.ReplaceSiteBytes(1, previous);
  table = ThreeSites();
  agree("put back");
  const LongSite shorter = LongSiteOf({}, 7);
  const LongSite last = LongSiteOf({"C"}, 6);
  held.ReplaceSite(0, shorter, nullptr);
  held.ReplaceSite(2, last, nullptr);
  table.sites[0] = shorter;
  table.sites[2] = last;
  agree("shorter");

  const LongSite added = LongSiteOf({"Added", testing_support::kFlag}, 8);
  held.AppendSite(added);
  table.sites.push_back(added);
  agree("appended before the tombstones");
  held.RemoveLastSite();
  table.sites.pop_back();
  agree("removed");

  // Sorted or cut down: the chosen sites' bytes in the new order.
  HeldLongTable copy(Heap());
  const std::vector<uint32_t> order = {2, 0};
  const std::vector<Tombstone> tombstones = {{SiteId{4}, 6}};
  held.CopyInto(order, tombstones, copy);
  LongTable expected;
  expected.sites = {table.sites[2], table.sites[0]};
  expected.tombstones = tombstones;
  EXPECT_TRUE(BytesOf(copy) == FileOf(expected));
  EXPECT_EQ(copy.ToTable(), expected);
  agree("the copy leaves the table");
}

// A table made or read keeps room for edits: a site that grows does not
// move the whole table (a copy of it for each save, and twice its memory).
TEST(HeldLongTableTest, ASiteThatGrowsLeavesTheTableWhereItIs) {
  LongTable table = ThreeSites();
  for (uint8_t i = 10; i < 100; ++i) table.sites.push_back(LongSiteOf({"Site"}, i));
  HeldLongTable held(Heap());
  held.Assign(table);
  const uint8_t* where = held.bytes().data();
  table.sites[5].Text(Field::kComment) = testing_support::Repeated("x", 1024);
  held.ReplaceSite(5, table.sites[5], nullptr);
  EXPECT_EQ(held.bytes().data(), where);
  EXPECT_TRUE(BytesOf(held) == FileOf(table));
}

TEST(HeldLongTableTest, AnEmptyTableGrowsFromNothing) {
  HeldLongTable held(Heap());
  EXPECT_TRUE(held.empty());
  EXPECT_EQ(held.tombstone_count(), 0u);
  const LongSite site = LongSiteOf({"Only"}, 1);
  held.AppendSite(site);
  LongTable table;
  table.sites.push_back(site);
  EXPECT_TRUE(BytesOf(held) == FileOf(table));
  held.Wipe();
  EXPECT_TRUE(held.empty());
  EXPECT_TRUE(held.bytes().empty());
}

// Sites added one after another into room made for them, then tombstones
// after them: the file of that table, and the table never moved; a site
// added after that still goes before the tombstones.
TEST(HeldLongTableTest, SitesAndTombstonesAddedInTurnMakeTheFileOfTheTable) {
  const LongTable three = ThreeSites();
  HeldLongTable held(Heap());
  held.Reserve(64 * 1024);
  const uint8_t* where = nullptr;
  LongTable table;
  for (uint8_t i = 1; i < 200; ++i) {
    const LongSite site = LongSiteOf({"Site " + std::to_string(i), testing_support::kTokyo}, i);
    held.AppendSite(site);
    table.sites.push_back(site);
    if (where == nullptr) where = held.bytes().data();
  }
  held.AppendTombstones(three.tombstones);
  held.AppendTombstones({});
  EXPECT_EQ(held.bytes().data(), where);
  table.tombstones = three.tombstones;
  EXPECT_TRUE(BytesOf(held) == FileOf(table));
  held.AppendSite(three.sites[2]);
  table.sites.push_back(three.sites[2]);
  EXPECT_TRUE(BytesOf(held) == FileOf(table));
  EXPECT_EQ(held.size(), table.sites.size());
  EXPECT_EQ(held.Tombstones(), table.tombstones);
  // Tombstones alone make a file of no sites.
  HeldLongTable buried(Heap());
  buried.AppendTombstones(three.tombstones);
  EXPECT_TRUE(BytesOf(buried) == FileOf(LongTable{{}, three.tombstones}));
}

// A refused file leaves the table that was held, and says why as the reader
// does.
TEST(HeldLongTableTest, ARefusedFileLeavesTheHeldTable) {
  const LongTable table = ThreeSites();
  HeldLongTable held(Heap());
  const std::string file = FileOf(table);
  ASSERT_TRUE(held.Take(HeldBytes(file), file.size(), "T").ok());
  LongTable twice = table;
  twice.sites[2].id = twice.sites[0].id;
  std::string not_nfc = FileOf(table);
  not_nfc.replace(not_nfc.find("Caf\xc3\xa9"), 5, "Cafe\xcc\x81");  // é decomposed
  for (const std::string& bad : {FileOf(twice), not_nfc, file.substr(0, file.size() - 1)}) {
    LongTable parsed;
    const platform::Status expected =
        ParseLongTable({reinterpret_cast<const uint8_t*>(bad.data()), bad.size()}, "T", &parsed);
    ASSERT_FALSE(expected.ok());
    const platform::Status taken = held.Take(HeldBytes(bad), bad.size(), "T");
    EXPECT_EQ(taken.message(), expected.message());
    EXPECT_EQ(taken.kind(), platform::ErrorKind::kRefused);
    EXPECT_EQ(held.ToTable(), table);
  }
}

}  // namespace
}  // namespace sites
