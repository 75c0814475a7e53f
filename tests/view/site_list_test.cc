// The site list window driven by keys: its lines, marking, viewing, deleting
// and adding from it, and the ways it closes; a long-field file's lines in
// UTF-8.
#include "view/site_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "app/program.h"
#include "sites/data_file.h"
#include "support/long_table_fixture.h"
#include "support/program_fixture.h"
#include "toolkit/screen/cell_text.h"
#include "toolkit/screen/keys.h"

namespace {

using testing_support::ProgramTest;
using testing_support::ReadBytes;
using testing_support::SiteFields;

std::vector<SiteFields> Numbered(int n) {
  std::vector<SiteFields> sites;
  for (int i = 1; i <= n; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "site%02d", i);
    sites.push_back({name, std::string("http://") + name});
  }
  return sites;
}

std::string Pad(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

class SiteListTest : public ProgramTest {
 protected:
  // Dismisses the About box and opens the list.
  void OpenList() { backend.PushKeys({tk::kKeyEnter, 'l'}); }
};

TEST_F(SiteListTest, LinesCarryStarNumberNameAndAddress) {
  std::vector<SiteFields> sites = Numbered(9);
  sites[4] = {"Example", std::string(60, 'a')};
  WriteSites(sites);
  tk::HeadlessBackend quiet;
  app::Program program(quiet);
  program.sites.data_file_name = dir.File("SITES.DAT");
  ASSERT_TRUE(sites::ReopenDataFile(program.sites).ok());
  program.sites.marks.Toggle(5);
  view::BuildListLines(program.sites, program.site_list);
  sites::ListLines& lines = program.sites.list_lines;
  ASSERT_EQ(lines.LineCount(), 9);
  EXPECT_EQ(lines.Line(5), "* 5 " + Pad("Example", 26) + std::string(50, 'a'));
  EXPECT_EQ(lines.Line(1), " 1 " + Pad("site01", 26) + Pad("http://site01", 50));
  EXPECT_EQ(lines.Line(1).size(), 79u);
  EXPECT_EQ(lines.Line(0), "");
  EXPECT_EQ(lines.Line(10), "");
  sites::CloseDataFile(program.sites);
}

TEST_F(SiteListTest, EmptyTableShowsTheNoticeAndNoList) {
  tk::Screen shot;
  OpenList();
  Snapshot(&shot);
  RunProgram();
  const std::string all = shot.ToString();
  EXPECT_NE(all.find("There are no sites in the database"), std::string::npos);
  EXPECT_NE(all.find("Press any key to continue"), std::string::npos);
}

TEST_F(SiteListTest, SpaceMarksAndUnmarksTheSelectedLine) {
  WriteSites(Numbered(4));
  tk::Screen marked, unmarked;
  OpenList();
  backend.PushKeys({tk::kKeyDown, tk::kKeyDown, ' '});
  Snapshot(&marked);
  backend.PushKey(' ');
  Snapshot(&unmarked);
  RunProgram();
  EXPECT_NE(marked.ToString().find("* 3 site03"), std::string::npos);
  EXPECT_EQ(unmarked.ToString().find("* 3"), std::string::npos);
  EXPECT_NE(unmarked.ToString().find(" 3 site03"), std::string::npos);
}

TEST_F(SiteListTest, EnterViewsAndReturningSelectsTheLastShownRecord) {
  WriteSites(Numbered(8));
  tk::Screen viewing, back;
  OpenList();
  backend.PushKeys({tk::kKeyDown, tk::kKeyDown, tk::kKeyEnter});
  Snapshot(&viewing);
  backend.PushText("nnn");
  backend.PushKey(tk::kKeyEnter);
  backend.PushKey(' ');  // marks the selected line: record 6
  Snapshot(&back);
  RunProgram();
  EXPECT_NE(viewing.ToString().find("Viewing Record # 3 of  8"), std::string::npos);
  EXPECT_NE(back.ToString().find("* 6 site06"), std::string::npos);
}

TEST_F(SiteListTest, AClickSelectsALineAndADoubleClickViewsIt) {
  WriteSites(Numbered(5));
  tk::Screen selected, viewing;
  OpenList();
  // Screen row 2 holds the list's first line.
  backend.PushClick(5, 40, 50);
  backend.PushKey(' ');
  Snapshot(&selected);
  backend.PushClick(4, 40, 50);
  backend.PushClick(4, 40, 2);
  Snapshot(&viewing);
  RunProgram();
  EXPECT_NE(selected.ToString().find("* 4 site04"), std::string::npos);
  EXPECT_EQ(selected.ToString().find("Viewing Record"), std::string::npos);
  EXPECT_NE(viewing.ToString().find("Viewing Record # 3 of  5"), std::string::npos);
}

TEST_F(SiteListTest, MenuKeyInTheRecordViewClosesTheListToo) {
  WriteSites(Numbered(3));
  tk::Screen shot;
  OpenList();
  backend.PushKeys({tk::kKeyEnter, 'g', 'u'});  // u reaches the main menu again
  Snapshot(&shot);
  RunProgram();
  EXPECT_NE(shot.ToString().find("All records are now unmarked"), std::string::npos);
  EXPECT_EQ(shot.ToString().find(" 1 site01"), std::string::npos);
}

TEST_F(SiteListTest, EscClosesAndTheStatusKeysWorkAgain) {
  WriteSites(Numbered(2));
  OpenList();
  backend.PushKeys({tk::kKeyEsc, tk::AltKey('x')});
  backend.PushAction([] { ADD_FAILURE() << "Alt-X did not end the program"; });
  EXPECT_EQ(RunProgram(), 0);
}

TEST_F(SiteListTest, DeletingTheLastOfTenSelectsLineNine) {
  WriteSites(Numbered(10));
  tk::Screen shot;
  OpenList();
  backend.PushKeys({tk::kKeyEnd, tk::kKeyDel, tk::kKeyEnter, ' '});
  Snapshot(&shot);
  RunProgram();
  EXPECT_NE(shot.ToString().find("* 9 site09"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), testing_support::TableBytes(Numbered(9)));
}

TEST_F(SiteListTest, DeletingMarkedSitesSelectsLineOne) {
  WriteSites(Numbered(5));
  tk::Screen shot;
  OpenList();
  backend.PushKeys({tk::kKeyDown, ' ', tk::kKeyDown, tk::kKeyDown, ' '});  // marks 2 and 4
  backend.PushKeys({tk::kKeyDel, tk::kKeyEnter, ' '});
  Snapshot(&shot);
  RunProgram();
  std::vector<SiteFields> kept = Numbered(5);
  kept.erase(kept.begin() + 3);
  kept.erase(kept.begin() + 1);
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), testing_support::TableBytes(kept));
  EXPECT_NE(shot.ToString().find("* 1 site01"), std::string::npos);
}

TEST_F(SiteListTest, DeleteAnsweredNoChangesNothing) {
  WriteSites(Numbered(3));
  const std::string before = ReadBytes(dir.File("SITES.DAT"));
  tk::Screen shot;
  OpenList();
  backend.PushKeys({tk::kKeyDel, tk::kKeyEsc});
  Snapshot(&shot);
  RunProgram();
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), before);
  EXPECT_NE(shot.ToString().find(" 3 site03"), std::string::npos);
}

TEST_F(SiteListTest, DeletingTheOnlySiteClosesTheList) {
  WriteSites(Numbered(1));
  tk::Screen shot;
  OpenList();
  backend.PushKeys({tk::kKeyDel, tk::kKeyEnter, 'u'});
  Snapshot(&shot);
  RunProgram();
  EXPECT_NE(shot.ToString().find("All records are now unmarked"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), "");
}

TEST_F(SiteListTest, AddRebuildsTheListAtTheSortedPlaceAndMarksStayOnNumbers) {
  WriteSites({{"bbb", "b"}, {"ccc", "c"}});
  tk::Screen shot;
  OpenList();
  backend.PushKey(' ');  // mark record 1
  backend.PushKey(tk::kKeyIns);
  backend.PushText("aaa");
  backend.PushKey(tk::kKeyTab);
  backend.PushText("http://a");
  backend.PushKey(tk::kKeyEnter);
  Snapshot(&shot);
  RunProgram();
  const std::string all = shot.ToString();
  EXPECT_NE(all.find("* 1 aaa"), std::string::npos);
  EXPECT_NE(all.find(" 2 bbb"), std::string::npos);
  EXPECT_NE(all.find(" 3 ccc"), std::string::npos);
}

// Lines are made from the data file as pages come into view: a table of
// several read blocks shows the right site under every number, wherever the
// keys jump, and a mark set far down stays on its line.
TEST_F(SiteListTest, PagesFarDownShowTheirOwnSites) {
  WriteSites(Numbered(150));
  tk::Screen at_end, paged_up, home;
  OpenList();
  backend.PushKeys({tk::kKeyEnd, ' '});
  Snapshot(&at_end);
  backend.PushKeys({tk::kKeyPgUp, tk::kKeyPgUp, tk::kKeyPgUp});
  Snapshot(&paged_up);
  backend.PushKeys({tk::kKeyHome});
  Snapshot(&home);
  RunProgram();
  EXPECT_NE(at_end.ToString().find("* 150 site150"), std::string::npos);
  EXPECT_NE(at_end.ToString().find(" 149 site149"), std::string::npos);
  // Every line in view carries its own number's site, and the page is well
  // above the end.
  const std::string up = paged_up.ToString();
  // Each "<number> site<number>" in view; std::regex is avoided because
  // GCC's optimiser warns inside it.
  int lines = 0;
  int lowest = 150;
  auto is_digit = [&](size_t at) { return std::isdigit(static_cast<unsigned char>(up[at])) != 0; };
  for (size_t at = up.find(" site"); at != std::string::npos; at = up.find(" site", at + 1)) {
    size_t first = at;
    while (first > 0 && is_digit(first - 1)) --first;
    size_t last = at + 5;
    while (last < up.size() && is_digit(last)) ++last;
    if (first == at || last == at + 5) continue;
    const int number = std::stoi(up.substr(first, at - first));
    EXPECT_EQ(number, std::stoi(up.substr(at + 5, last - at - 5)));
    lowest = std::min(lowest, number);
    ++lines;
  }
  EXPECT_GE(lines, 10);
  EXPECT_LT(lowest, 110);
  EXPECT_NE(home.ToString().find(" 1 site01"), std::string::npos);
  EXPECT_NE(home.ToString().find(" 2 site02"), std::string::npos);
}

// --- Long-field files ----------------------------------------------------------

// Screen cells of the list (0-based): line k is on row k + 1; the number
// starts in column 1, the name in column 4 and the address in column 30 for
// a one-digit number, and the list ends in column 78.
constexpr int kNameCol = 4;
constexpr int kAddressCol = 30;
constexpr int kLastListCol = 78;

class LongSiteListTest : public SiteListTest {
 protected:
  void WriteLong(const std::vector<std::vector<std::string>>& sites) {
    testing_support::WriteBytes(dir.File("SITES.DAT"), testing_support::LongTableBytes(sites));
  }
  static tk::Cell CellOf(const tk::Screen& shot, int line, int col) {
    return shot.At(line + 1, col);
  }
};

TEST_F(LongSiteListTest, WideNamesKeepTheColumnsAndCutFieldsShowTheMark) {
  std::vector<std::vector<std::string>> sites = testing_support::ManyScriptSites();
  sites.push_back({testing_support::Repeated("漢", 30), "https://wide.example"});
  WriteLong(sites);
  tk::Screen shot;
  OpenList();
  Snapshot(&shot);
  EXPECT_EQ(RunProgram(), 0) << errors.str();
  // Every address starts in its column, whatever the name before it.
  for (int line = 1; line <= 6; ++line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(shot.Utf8At(line + 1, kAddressCol, 8), "https://");
  }
  EXPECT_EQ(shot.Utf8At(2, 1, 3), " 1 ");
  EXPECT_EQ(shot.Utf8At(2, kNameCol, 10), "東京の銀行");
  EXPECT_EQ(CellOf(shot, 1, kNameCol).part, tk::CellPart::kWideLeft);
  EXPECT_EQ(CellOf(shot, 1, kNameCol + 1).part, tk::CellPart::kWideRight);
  EXPECT_EQ(shot.Utf8At(3, kNameCol, 12), "École Normal");  // stored NFC from NFD
  EXPECT_EQ(shot.Utf8At(4, kNameCol, 14), "Pizza 🍕 place");
  // A name wider than its column: whole characters, then the cut mark in
  // the column's last cell.
  EXPECT_EQ(shot.Utf8At(7, kNameCol, 26), testing_support::Repeated("漢", 12) + " \u25BA");
  EXPECT_EQ(CellOf(shot, 6, kAddressCol - 1).ch, tk::kCutMark);
  // An address longer than the list is wide: the mark at the list's edge.
  EXPECT_EQ(CellOf(shot, 5, kLastListCol).ch, tk::kCutMark);
  EXPECT_NE(CellOf(shot, 1, kLastListCol).ch, tk::kCutMark);
}

TEST_F(LongSiteListTest, MarksShowAndTheFileStaysAsItWas) {
  WriteLong(testing_support::ManyScriptSites());
  const std::string before = ReadBytes(dir.File("SITES.DAT"));
  tk::Screen marked, unmarked;
  OpenList();
  backend.PushKeys({tk::kKeyDown, tk::kKeyDown, ' '});
  Snapshot(&marked);
  backend.PushKeys({tk::kKeyUp, tk::kKeyUp, ' ', ' '});
  Snapshot(&unmarked);
  EXPECT_EQ(RunProgram(), 0) << errors.str();
  EXPECT_NE(marked.ToUtf8().find("* 3 Pizza 🍕 place"), std::string::npos) << marked.ToUtf8();
  EXPECT_EQ(unmarked.ToUtf8().find("* 1"), std::string::npos);
  EXPECT_NE(unmarked.ToUtf8().find(" 1 東京の銀行"), std::string::npos);
  EXPECT_NE(unmarked.ToUtf8().find("* 3 Pizza"), std::string::npos);
  // Marks live in memory only.
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), before);
}

TEST_F(LongSiteListTest, DeletingMarkedSitesRewritesTheLongFileAndTheListFollows) {
  WriteLong(testing_support::ManyScriptSites());
  tk::Screen shot;
  OpenList();
  backend.PushKeys({tk::kKeyDown, ' ', tk::kKeyDown, tk::kKeyDown, ' '});  // marks 2 and 4
  backend.PushKeys({tk::kKeyDel, tk::kKeyEnter});
  Snapshot(&shot);
  EXPECT_EQ(RunProgram(), 0) << errors.str();
  const sites::LongTable table = testing_support::ParseLongFile(ReadBytes(dir.File("SITES.DAT")));
  ASSERT_EQ(table.sites.size(), 3u);
  EXPECT_EQ(table.sites[0].Text(sites::Field::kSiteName), "東京の銀行");
  EXPECT_EQ(table.sites[1].Text(sites::Field::kSiteName), "Pizza 🍕 place");
  EXPECT_EQ(table.sites[2].Text(sites::Field::kSiteName), "Plain ASCII");
  EXPECT_EQ(table.tombstones.size(), 2u);
  // The list shows the table as it now is, its lines made from it.
  const std::string screen = shot.ToUtf8();
  EXPECT_NE(screen.find(" 1 東京の銀行"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" 2 Pizza 🍕 place"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" 3 Plain ASCII"), std::string::npos) << screen;
  EXPECT_EQ(screen.find(" 4 "), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Straße"), std::string::npos) << screen;
}

}  // namespace
