// Deleting sites: the confirmation form by keys, the progress window, and
// the rewrite of the data file without the deleted records.
#include "sites/deletion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/unmark_all.h"
#include "sites/data_file.h"
#include "support/site_ops_fixture.h"
#include "toolkit/screen/keys.h"
#include "view/delete_sites.h"

namespace sites {
namespace {

using app::UnmarkAll;
using view::ConfirmDelete;
using view::DeleteProgress;
using view::DeleteRecords;

using testing_support::SiteFields;
using testing_support::TableBytes;

std::vector<SiteFields> FiveSites() { return {{"s1"}, {"s2"}, {"s3"}, {"s4"}, {"s5"}}; }

class DeletionTest : public testing::SiteOpsTest {};

TEST_F(DeletionTest, ConfirmationAnswersByKey) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    int answer;
  };
  const std::vector<Case> cases = {
      {"Enter deletes", {tk::kKeyEnter}, 0},
      {"Y deletes", {'y'}, 0},
      {"Alt+Y deletes", {tk::AltKey('y')}, 0},
      {"Esc keeps", {tk::kKeyEsc}, 1},
      {"N keeps", {'n'}, 1},
      {"Alt+N keeps", {tk::AltKey('n')}, 1},
      {"other keys are ignored", {'x', tk::kKeyDown, '7', tk::kKeyEsc}, 1},
      {"Tab to the No button and Enter keeps", {tk::kKeyTab, tk::kKeyEnter}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int key : c.keys) backend.PushKey(key);
    int answer = -1;
    ASSERT_TRUE(Run([&] { answer = ConfirmDelete(ui); }));
    EXPECT_EQ(answer, c.answer);
    EXPECT_TRUE(backend.script_done());
  }
}

TEST_F(DeletionTest, ConfirmationWaitsForAnAnswer) {
  std::string shot;
  backend.PushKey('x');
  backend.PushAction([&] { shot = backend.screen().ToString(); });
  // No answer follows: the form is still waiting when the keys run out.
  EXPECT_FALSE(Run([&] { ConfirmDelete(ui); }));
  EXPECT_TRUE(Has(shot, "Confirm Delete"));
}

TEST_F(DeletionTest, DeleteRecordsKeepsTheRestInOrder) {
  struct Case {
    const char* what;
    std::vector<SiteFields> table;
    std::vector<int> marked;
    int r;
    std::vector<SiteFields> kept;
    std::vector<int> marked_after;
  };
  const std::vector<Case> cases = {
      {"marked 2 and 4 of 5", FiveSites(), {2, 4}, 0, {{"s1"}, {"s3"}, {"s5"}}, {}},
      {"single record in the middle", FiveSites(), {}, 3, {{"s1"}, {"s2"}, {"s4"}, {"s5"}}, {}},
      {"single first record", FiveSites(), {}, 1, {{"s2"}, {"s3"}, {"s4"}, {"s5"}}, {}},
      {"single last record", FiveSites(), {}, 5, {{"s1"}, {"s2"}, {"s3"}, {"s4"}}, {}},
      {"all marked", FiveSites(), {1, 2, 3, 4, 5}, 0, {}, {}},
      {"the only record", {{"only"}}, {}, 1, {}, {}},
      // Callers pass a record number only when nothing is marked; marks that
      // exist then are not cleared by it.
      {"marked and a single one together", FiveSites(), {1}, 5, {{"s2"}, {"s3"}, {"s4"}}, {1}},
      {"identical records: only the chosen one goes",
       {{"d"}, {"d"}, {"d"}},
       {},
       2,
       {{"d"}, {"d"}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSites(c.table);
    state.marks.Clear();
    for (int n : c.marked) state.marks.Toggle(n);
    const int shown_before = site_count_shown;
    ASSERT_TRUE(Run([&] { DeleteRecords(ui, state, c.r); }));
    EXPECT_EQ(DataBytes(), TableBytes(c.kept));
    EXPECT_EQ(state.record_count, static_cast<int>(c.kept.size()));
    EXPECT_EQ(state.marks.count(), state.record_count);
    for (int n = 1; n <= state.record_count; ++n) {
      const bool expected =
          std::find(c.marked_after.begin(), c.marked_after.end(), n) != c.marked_after.end();
      EXPECT_EQ(state.marks.IsMarked(n), expected) << n;
    }
    EXPECT_EQ(site_count_shown, shown_before + 1);
    EXPECT_FALSE(ScreenHas("Error"));
  }
}

TEST_F(DeletionTest, DataFileReplacedThroughTheWorkFileLeavesNoWorkFile) {
  WriteSites(FiveSites());
  ASSERT_TRUE(Run([&] { DeleteRecords(ui, state, 1); }));
  EXPECT_FALSE(testing_support::Exists("linkvlt.$$$"));
  EXPECT_EQ(testing_support::FileMode(state.data_file_name), 0600);
  // The data file is open on the new table: a write goes to it.
  state.record_buffer = testing_support::MakeSite({"w"});
  ASSERT_TRUE(WriteRecord(state, 1).ok());
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"w", "s3", "s4", "s5"}));
}

TEST_F(DeletionTest, ProgressWindowSaysWhatIsDeleted) {
  struct Case {
    int r;
    std::vector<int> marked;
    std::string line;
  };
  const std::vector<Case> cases = {
      {12, {}, "Deleting single entry  12"},
      {7, {}, "Deleting single entry  7"},
      {3, {1}, "Deleting marked entries"},
      // Wider than 25 columns: the window grows to hold the whole number.
      {123, {}, "Deleting single entry  123"},
  };
  WriteSites(testing::ScrambledSites(130));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    state.marks.Clear();
    for (int n : c.marked) state.marks.Toggle(n);
    // A 4 x 25 interior (wider for a long line) centred on the screen:
    // rows 11 to 14, from column 28.
    {
      DeleteProgress progress(ui, state, c.r);
      const int cols = std::max(25, static_cast<int>(c.line.size()));
      const int start = cols / 2 - static_cast<int>(c.line.size()) / 2 + 1;
      EXPECT_EQ(Text(12, 27 + start, static_cast<int>(c.line.size())), c.line);
      EXPECT_EQ(Text(13, 27 + cols / 2 - 5 + 1, 11), "Please wait");
      EXPECT_NE(Row(10).find("Progress"), std::string::npos);
      EXPECT_TRUE(backend.script_done()) << "the window does not wait";
    }
    toolkit.Refresh();
    EXPECT_FALSE(ScreenHas("Please wait")) << "closed with its object";
  }
}

TEST_F(DeletionTest, UnmarkAllClearsEveryMarkAndSaysSo) {
  for (const int count : {0, 5}) {
    SCOPED_TRACE(count);
    const std::vector<SiteFields> all = FiveSites();
    const std::vector<SiteFields> table(all.begin(), all.begin() + count);
    WriteSites(table);
    for (int n = 1; n <= count; n += 2) state.marks.Toggle(n);
    std::string shot;
    SnapThenPress(&shot);
    ASSERT_TRUE(Run([&] { UnmarkAll(ui, state); }));
    EXPECT_FALSE(state.marks.AnyMarked());
    EXPECT_EQ(state.marks.count(), count);
    EXPECT_TRUE(Has(shot, "All records are now unmarked"));
    EXPECT_TRUE(Has(shot, "Notice"));
    EXPECT_EQ(DataBytes(), TableBytes(table));
  }
}

}  // namespace
}  // namespace sites
