// Exporting sites to a text file: what is written, the overwrite prompt and
// its answers, and the round trip through an import.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "listing/exchange/export_command.h"
#include "listing/exchange/import_command.h"
#include "sites/exchange/import.h"
#include "support/site_ops_fixture.h"
#include "toolkit/screen/keys.h"

namespace sites {
namespace {

using listing::ExportTextFile;
using listing::ImportTextFile;

using testing_support::FileMode;
using testing_support::ReadBytes;
using testing_support::SiteFields;
using testing_support::TableBytes;
using testing_support::WriteBytes;

// The export text of a table, site by site.
std::string LinesOf(const std::vector<SiteFields>& sites) {
  std::string text;
  for (const SiteFields& site : sites) {
    // A table row may leave off its last fields, but the export still writes their lines: {"s1",
    // "a"} gives "s1", "a" and four empty lines.
    for (size_t i = 0; i < 6; ++i) text += (i < site.size() ? site[i] : "") + "\r\n";
  }
  return text;
}

// Site number i is at index i - 1 and has its number in all six fields, so a site or a field out
// of place shows in the comparison.
std::vector<SiteFields> TenSites() {
  std::vector<SiteFields> sites;
  for (int i = 1; i <= 10; ++i) {
    const std::string n = std::to_string(i);
    sites.push_back({"name" + n, "http://" + n, "type" + n, "user" + n, "pw" + n, "note " + n});
  }
  return sites;
}

class ExportTest : public testing::SiteOpsTest {
 protected:
  // Keys for any question must be queued before this call, since the whole export runs inside it.
  bool Export(const std::string& name) {
    return Run([&] { ExportTextFile(ui, state, name); });
  }
};

TEST_F(ExportTest, WritesSixLinesPerSelectedSite) {
  const std::vector<SiteFields> ten = TenSites();
  struct Case {
    const char* what;
    std::vector<SiteFields> table;
    std::vector<int> marked;
    std::string text;
  };
  // The marks are set in the order 9, 2, 5, yet the text expects ten[1], ten[4], ten[8]: record
  // order, not marking order. In the case with trailing spaces, a field of three spaces becomes an
  // empty line.
  const std::vector<Case> cases = {
      {"nothing marked: all", ten, {}, LinesOf(ten)},
      {"three of ten marked, in record order", ten, {9, 2, 5}, LinesOf({ten[1], ten[4], ten[8]})},
      {"empty table: an empty file", {}, {}, ""},
      {"trailing spaces removed, inner and leading kept",
       {{" a b ", "", "   "}},
       {},
       " a b\r\n\r\n\r\n\r\n\r\n\r\n"},
      {"empty name exported too", {{"", "addr"}}, {}, "\r\naddr\r\n\r\n\r\n\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSites(c.table);
    // Toggle flips a mark, so one left over from the case before could be switched off instead of
    // on.
    state.marks.Clear();
    for (int n : c.marked) state.marks.Toggle(n);
    // A file left by the last case would bring up the overwrite prompt, and no key is queued to
    // answer it.
    std::remove("OUT.TXT");
    ASSERT_TRUE(Export("OUT.TXT"));
    EXPECT_TRUE(backend.script_done()) << "a new file needs no question";
    EXPECT_TRUE(testing_support::Exists("OUT.TXT"));
    EXPECT_EQ(ReadBytes("OUT.TXT"), c.text);
    // The export holds passwords as plain text, so only the owner may read or write it.
    EXPECT_EQ(FileMode("OUT.TXT"), 0600);
    EXPECT_EQ(DataBytes(), TableBytes(c.table)) << "the data file is only read";
    // Exporting does not use the marks up; the same selection can be exported again.
    for (int n : c.marked) EXPECT_TRUE(state.marks.IsMarked(n));
  }
}

TEST_F(ExportTest, OverwritePromptAnswers) {
  const std::vector<SiteFields> table = {{"s1", "a"}, {"s2", "b"}};
  const std::string once = LinesOf(table);
  struct Case {
    const char* what;
    std::string existing;
    std::vector<int> keys;
    std::string after;
  };
  // A Ctrl-Z at the very end is the DOS end-of-file byte, and the first appended byte takes its
  // place; anywhere else it is kept as data. The literal "a\x1a" is split from "b" because b is a
  // hex digit and would be read as part of the escape. In the last case only Esc closes the
  // prompt, after both Enters did nothing.
  const std::vector<Case> cases = {
      {"Replace", "old text\r\n", {'r'}, once},
      {"Alt+R replaces", "old text\r\n", {tk::AltKey('r')}, once},
      {"Append", once, {'a'}, once + once},
      {"Append writes over a final Ctrl-Z", "head\r\n\x1a", {'a'}, "head\r\n" + once},
      {"Append keeps an inner Ctrl-Z",
       "a\x1a"
       "b",
       {'a'},
       "a\x1a"
       "b" +
           once},
      {"Esc leaves the file untouched", "old\r\n", {tk::kKeyEsc}, "old\r\n"},
      {"Cancel leaves the file untouched", "old\r\n", {'c'}, "old\r\n"},
      {"Enter does nothing, a choice must be made",
       "old\r\n",
       {tk::kKeyEnter, tk::kKeyTab, tk::kKeyEnter, tk::kKeyEsc},
       "old\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSites(table);
    WriteBytes("OUT.TXT", c.existing);
    std::string shot;
    // Queued ahead of the keys, so the picture is taken while the prompt is still open.
    backend.PushAction([&] { shot = backend.screen().ToString(); });
    for (int key : c.keys) backend.PushKey(key);
    ASSERT_TRUE(Export("OUT.TXT"));
    EXPECT_TRUE(backend.script_done());
    EXPECT_TRUE(Has(shot, "File Exists"));
    EXPECT_EQ(ReadBytes("OUT.TXT"), c.after);
  }
}

// The first export creates the file and needs no key; the other two each answer the prompt with
// 'a'. Two sites written three times give six names, and the import keeps the repeats of a
// six-line file.
TEST_F(ExportTest, AppendingTwiceDoublesTheSites) {
  WriteSites({{"x", "1"}, {"y", "2"}});
  ASSERT_TRUE(Export("OUT.TXT"));
  backend.PushKey('a');
  ASSERT_TRUE(Export("OUT.TXT"));
  backend.PushKey('a');
  ASSERT_TRUE(Export("OUT.TXT"));
  // The table is emptied so that the names checked can only come from the file.
  WriteSites({});
  backend.PushKey(tk::kKeyEnter);
  ASSERT_TRUE(Run([&] { ImportTextFile(ui, state, "OUT.TXT", kImportReplace); }));
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"x", "y", "x", "y", "x", "y"}));
}

TEST_F(ExportTest, RoundTripThroughImportGivesTheSameTable) {
  // The third site fills each field to its full width (32, 60, 15, 15, 15 and 55 characters),
  // where an error of one would cut it. The second has leading spaces, a letter above 127 and a
  // control byte, and the last leaves five fields empty.
  const std::vector<SiteFields> table = {
      {"Bank", "https://bank.example", "finance", "me", "s3cret", "monthly"},
      {"  lead", "a", "", "", "", "comment with \x82 and \x1b"},
      {std::string(32, 'N'), std::string(60, 'A'), std::string(15, 'T'), std::string(15, 'U'),
       std::string(15, 'P'), std::string(55, 'C')},
      {"only name"},
  };
  WriteSites(table);
  ASSERT_TRUE(Export("ROUND.TXT"));
  WriteSites({{"something else"}});
  backend.PushKey(tk::kKeyEnter);
  ASSERT_TRUE(Run([&] { ImportTextFile(ui, state, "ROUND.TXT", kImportReplace); }));
  EXPECT_EQ(DataBytes(), TableBytes(table));
}

TEST_F(ExportTest, AFileThatCannotBeWrittenIsReported) {
  WriteSites({{"s"}});
  std::string shot;
  // The error box waits for a key, so its picture and that key are queued before the export
  // starts.
  SnapThenPress(&shot);
  ASSERT_TRUE(Export("no/such/folder/OUT.TXT"));
  EXPECT_TRUE(Has(shot, "Error"));
  EXPECT_TRUE(Has(shot, "The sites could not be exported:")) << shot;
  EXPECT_TRUE(Has(shot, "no/such/folder/OUT.TXT: No such file or directory"));
  EXPECT_TRUE(backend.script_done());
}

TEST_F(ExportTest, AFolderOfThatNameIsNotAnExistingFile) {
  // Only ordinary files count as existing: no question is asked, and the
  // folder cannot be written.
  ASSERT_EQ(mkdir("DIR.TXT", 0700), 0);
  WriteSites({{"s"}});
  std::string shot;
  // One key is queued, for the error box.
  SnapThenPress(&shot);
  ASSERT_TRUE(Export("DIR.TXT"));
  EXPECT_FALSE(Has(shot, "File Exists"));
  EXPECT_TRUE(Has(shot, "The sites could not be exported:"));
}

}  // namespace
}  // namespace sites
