// The sort command: the order of whole records, the notice, tables of any
// size, marks left on their numbers.
#include "sites/sort_command.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/sort_sites.h"
#include "platform/fault_injection.h"
#include "sites/data_file.h"
#include "sites/sort_order.h"
#include "support/site_ops_fixture.h"

namespace sites {
namespace {

using app::RunSortCommand;

using testing_support::SiteFields;
using testing_support::TableBytes;
using testing_support::WriteBytes;

class SortCommandTest : public testing::SiteOpsTest {
 protected:
  // Runs the sort command; returns the screen while its notice waited.
  std::string SortByCommand() {
    std::string shot;
    SnapThenPress(&shot);
    EXPECT_TRUE(Run([&] { RunSortCommand(ui, state); }));
    return shot;
  }
};

struct OrderCase {
  const char* what;
  std::vector<SiteFields> before;
  std::vector<SiteFields> after;
};

TEST_F(SortCommandTest, OrdersWholeRecordsByUnsignedBytes) {
  const std::vector<OrderCase> cases = {
      {"capitals first", {{"b"}, {"B"}, {"a"}}, {{"B"}, {"a"}, {"b"}}},
      {"same name: address decides", {{"x", "2"}, {"x", "1"}}, {{"x", "1"}, {"x", "2"}}},
      {"same name and address: comment decides",
       {{"x", "a", "", "", "", "z"}, {"x", "a", "", "", "", "y"}},
       {{"x", "a", "", "", "", "y"}, {"x", "a", "", "", "", "z"}}},
      {"empty name first", {{"a"}, {"", "http://x"}}, {{"", "http://x"}, {"a"}}},
      {"shorter name before longer", {{"abc"}, {"ab"}}, {{"ab"}, {"abc"}}},
      {"digits before letters", {{"a"}, {"9"}}, {{"9"}, {"a"}}},
      {"bytes above 127 after ASCII", {{"\x82t"}, {"z"}}, {{"z"}, {"\x82t"}}},
      {"one record", {{"only"}}, {{"only"}}},
      {"already in order", {{"A"}, {"B"}, {"C"}}, {{"A"}, {"B"}, {"C"}}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSites(c.before);
    const std::string shot = SortByCommand();
    EXPECT_EQ(DataBytes(), TableBytes(c.after));
    EXPECT_EQ(state.record_count, static_cast<int>(c.after.size()));
    EXPECT_TRUE(Has(shot, "Sort Complete!"));
    EXPECT_TRUE(Has(shot, "Press any key to continue"));
  }
}

TEST_F(SortCommandTest, NoticeRowsAreCentredInTheNoticeWindow) {
  WriteSites({{"b"}, {"a"}});
  std::vector<std::string> rows;
  backend.PushAction([&] {
    for (int r = 1; r <= 25; ++r) rows.push_back(Row(r));
  });
  backend.PushKey(tk::kKeyEnter);
  ASSERT_TRUE(Run([&] { RunSortCommand(ui, state); }));
  // A 4 x 40 interior centred on 80 x 25: frame rows 10 and 15, interior
  // rows 11 to 14 and columns 21 to 60.
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[11].substr(20, 40),
            std::string(13, ' ') + "Sort Complete!" + std::string(13, ' '));
  EXPECT_EQ(rows[12].substr(20, 40),
            std::string(8, ' ') + "Press any key to continue" + std::string(7, ' '));
  EXPECT_NE(rows[9].find("Notice"), std::string::npos);
}

TEST_F(SortCommandTest, EmptyTableStillShowsTheNotice) {
  const std::string shot = SortByCommand();
  EXPECT_TRUE(Has(shot, "Sort Complete!"));
  EXPECT_EQ(DataBytes(), "");
  EXPECT_EQ(state.record_count, 0);
}

TEST_F(SortCommandTest, LargeTablesAreSortedWhole) {
  for (const int n : {341, kMaxRecords}) {
    SCOPED_TRACE(n);
    const std::vector<SiteFields> sites = testing::ScrambledSites(n);
    WriteSites(sites);
    const std::string before = DataBytes();
    ASSERT_FALSE(testing::TableInOrder(before));
    EXPECT_TRUE(Has(SortByCommand(), "Sort Complete!"));
    const std::string after = DataBytes();
    EXPECT_EQ(after.size(), before.size());
    EXPECT_TRUE(testing::TableInOrder(after));
    EXPECT_EQ(testing::RecordSet(after), testing::RecordSet(before));
    EXPECT_EQ(state.record_count, n);
  }
}

// The order is checked a block at a time before the table is read whole: a
// table in order is left as it is (the file not even rewritten), and one
// pair out of order anywhere, at a block's edge too, gets the table sorted.
TEST_F(SortCommandTest, OnePairOutOfOrderAnywhereIsFoundAndATableInOrderIsLeftAlone) {
  constexpr int kSites = 1100;
  std::vector<SiteFields> in_order;
  for (int i = 0; i < kSites; ++i) {
    const std::string number = std::to_string(10000 + i);
    in_order.push_back({"site " + number, "http://" + number + ".example"});
  }
  for (const int swapped : {0, 1, 510, 511, 512, 1023, kSites - 2}) {
    SCOPED_TRACE(swapped);
    std::vector<SiteFields> sites = in_order;
    std::swap(sites[static_cast<size_t>(swapped)], sites[static_cast<size_t>(swapped) + 1]);
    WriteSites(sites);
    EXPECT_TRUE(Has(SortByCommand(), "Sort Complete!"));
    EXPECT_EQ(DataBytes(), TableBytes(in_order));
  }
  WriteSites(in_order);
  const std::string before = DataBytes();
  platform::FaultPlan writes;
  writes.CountOnly({platform::FileOp::kWrite, platform::FileOp::kRename});
  EXPECT_TRUE(Has(SortByCommand(), "Sort Complete!"));
  EXPECT_EQ(writes.count(), 0u) << "a table in order was written";
  EXPECT_EQ(DataBytes(), before);
  // The record buffer holds the last record, as after any sort.
  EXPECT_EQ(state.record_buffer.TrimmedField(Field::kSiteName),
            "site " + std::to_string(10000 + kSites - 1));
}

// The copy of the table and the keys are made ready when the file opens, so
// that the sort does not wait for fresh pages; a table grown past that room
// gets more for its next sort.
TEST_F(SortCommandTest, MemoryForTheSortIsReadyFromTheOpenAndGrowsWithTheTable) {
  WriteSites(testing::ScrambledSites(2000));
  state.site_memory.WaitForTableMemory();
  EXPECT_GE(state.site_memory.table_memory_ready(), SortMemoryBytes(2000));

  // Sites added one by one, as the entry form does, past the room.
  constexpr int kGrown = 2300;
  for (int n = 2001; n <= kGrown; ++n) {
    state.record_buffer = testing_support::MakeSite({"added " + std::to_string(n)});
    ASSERT_TRUE(WriteRecord(state, n).ok());
  }
  EXPECT_LT(state.site_memory.table_memory_ready(), SortMemoryBytes(kGrown));
  EXPECT_TRUE(Has(SortByCommand(), "Sort Complete!"));
  EXPECT_EQ(state.record_count, kGrown);
  EXPECT_TRUE(testing::TableInOrder(DataBytes()));
  state.site_memory.WaitForTableMemory();
  EXPECT_GE(state.site_memory.table_memory_ready(), SortMemoryBytes(kGrown));
}

TEST_F(SortCommandTest, MarksStayOnTheirNumbers) {
  WriteSites({{"c"}, {"b"}, {"a"}});
  state.marks.Toggle(3);
  SortByCommand();
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(state.marks.IsMarked(3));
  EXPECT_FALSE(state.marks.IsMarked(1));
}

TEST_F(SortCommandTest, CountsARecordAppendedSinceTheLastReopen) {
  WriteSites({{"m"}});
  state.record_buffer = testing_support::MakeSite({"a"});
  ASSERT_TRUE(WriteRecord(state, 2).ok());
  ASSERT_EQ(state.record_count, 1);
  ASSERT_TRUE(SortDataFile(state).ok());
  EXPECT_EQ(state.record_count, 2);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"a", "m"}));
  // The record buffer holds the record that was last before sorting.
  EXPECT_EQ(state.record_buffer.TrimmedField(Field::kSiteName), "a");
}

TEST_F(SortCommandTest, DamagedTailIsSortedAsARecordFilledWithSpaces) {
  // 500 bytes count as 3 records; the third has 116 real bytes.
  std::string bytes = TableBytes({{"z"}, {"y"}});
  bytes += TableBytes({{"a"}}).substr(0, 116);
  CloseDataFile(state);
  WriteBytes(state.data_file_name, bytes);
  ASSERT_TRUE(ReopenDataFile(state).ok());
  ASSERT_EQ(state.record_count, 3);
  SortByCommand();
  EXPECT_EQ(DataBytes(), TableBytes({{"a"}, {"y"}, {"z"}}));
}

}  // namespace
}  // namespace sites
