// The site list's lines of a long-field table: UTF-8, the name and the
// address in their columns counted in screen cells, cut at a whole
// character with the cut mark, made from the table in memory.
#include "sites/list_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sites/site_state.h"
#include "support/long_table_fixture.h"

namespace sites {
namespace {

using testing_support::Repeated;

const std::string kCut = "\u25BA";  // ►

std::string Spaces(size_t n) { return std::string(n, ' '); }

std::string Line(const std::string& name, const std::string& address, int n = 1,
                 bool marked = false) {
  std::array<std::string, kFieldCount> fields;
  fields[0] = name;
  fields[1] = address;
  return LongListLine(fields, n, marked);
}

TEST(ListLinesTest, LongNamesAndAddressesFillTheirColumnsByCells) {
  const struct {
    const char* what;
    std::string name;
    std::string name_column;  // the 26 cells the line gives the name
  } cases[] = {
      {"ascii", "Example", "Example" + Spaces(19)},
      {"ascii cut", Repeated("n", 30), Repeated("n", 25) + kCut},
      {"wide, two cells each", "東京の銀行", "東京の銀行" + Spaces(16)},
      {"wide cut: no half character", Repeated("漢", 30), Repeated("漢", 12) + " " + kCut},
      {"wide exactly filling", Repeated("漢", 13), Repeated("漢", 13)},
      {"emoji", Repeated("🍕", 20), Repeated("🍕", 12) + " " + kCut},
      {"marks stay with their letter", Repeated("q\xCC\xA3", 30), Repeated("q\xCC\xA3", 25) + kCut},
      {"composed letters", Repeated("é", 26), Repeated("é", 26)},
      {"mixed", "A漢🍕é", "A漢🍕é" + Spaces(20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Line(c.name, "x.example"), " 1 " + c.name_column + "x.example");
  }
}

TEST(ListLinesTest, LongAddressesAreCutAtFiftyCellsAndNotPadded) {
  EXPECT_EQ(Line("a", Repeated("w", 50)), " 1 a" + Spaces(25) + Repeated("w", 50));
  EXPECT_EQ(Line("a", Repeated("w", 51)), " 1 a" + Spaces(25) + Repeated("w", 49) + kCut);
  EXPECT_EQ(Line("a", "https://例え.jp/" + Repeated("道", 30)),
            " 1 a" + Spaces(25) + "https://例え.jp/" + Repeated("道", 16) + " " + kCut);
  EXPECT_EQ(Line("", ""), " 1 " + Spaces(26));
  EXPECT_EQ(Line("a", "b", 12345, true), "* 12345 a" + Spaces(25) + "b");
}

TEST(ListLinesTest, ALongTableGivesItsLinesFromMemoryAndMarksAndEditsShow) {
  SiteState state;
  state.layout = Layout::kLong;
  state.long_table.Assign(testing_support::MakeLongTable(testing_support::ManyScriptSites()));
  state.record_count = static_cast<int16_t>(state.long_table.size());
  state.marks.Resize(state.record_count);
  state.marks.Toggle(2);
  state.RebuildListLines();
  ListLines& lines = state.list_lines;
  EXPECT_TRUE(lines.utf8());
  EXPECT_EQ(lines.LineCount(), 5);
  EXPECT_EQ(lines.Line(1), " 1 東京の銀行" + Spaces(16) + "https://bank.example.jp");
  EXPECT_EQ(lines.Line(2), "* 2 École Normale" + Spaces(13) + "https://ecole.example.fr");
  EXPECT_EQ(lines.Line(5).substr(0, 29), " 5 Plain ASCII" + Spaces(15));
  EXPECT_TRUE(lines.Line(5).ends_with(kCut));
  EXPECT_EQ(lines.Line(6), "");

  // A site marked: its line as it stood with a star before it.
  state.marks.Toggle(1);
  lines.SetMarked(1);
  EXPECT_EQ(lines.Line(1), "* 1 東京の銀行" + Spaces(16) + "https://bank.example.jp");
  // An edited site's line from its new text.
  Site edited = SiteFromLong(state.long_table.Site(3));
  edited.Text(Field::kSiteName) = "Ölmühle";
  lines.Set(4, edited);
  EXPECT_EQ(lines.Line(4), " 4 Ölmühle" + Spaces(19) + "https://strasse.example.de");
}

TEST(ListLinesTest, DosTablesKeepTheirBytes) {
  SiteState state;  // a DOS table: no file read, so lines give numbers and blanks
  EXPECT_FALSE(state.list_lines.utf8());
  SiteRecord record;
  record.StoreField(Field::kSiteName, "Caf\x82");
  state.record_count = 1;
  state.RebuildListLines();
  state.list_lines.Set(1, SiteFromRecord(record));
  EXPECT_EQ(state.list_lines.Line(1), ListLine(record, 1, false));
}

}  // namespace
}  // namespace sites
