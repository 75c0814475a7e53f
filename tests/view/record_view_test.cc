#include "view/record_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sites/data_file.h"
#include "toolkit/screen/keys.h"
#include "view/view_screen.h"

namespace {

using testing_support::ReadBytes;
using testing_support::SiteFields;
using view_testing::ViewScreenTest;

constexpr int kViewCols = 80;

int CentredCol(const std::string& text) {
  return kViewCols / 2 - static_cast<int>(text.size()) / 2 + 1;
}

class RecordViewTest : public ViewScreenTest {
 protected:
  // Runs the view on record n; returns its result, or -1 when the keys ran
  // out inside it.
  int View(int16_t& n) {
    int result = -1;
    Run([&] { result = view::ViewRecord(ui, state, view, n); });
    return result;
  }
};

TEST_F(RecordViewTest, ShowsEveryCellOfTheRecord) {
  WriteSites({{"First"},
              {"Example", "http://www.example.com/", "Search", "jane", "s3cret", "Daily use"},
              {"Third"}});
  state.marks.Resize(3);
  state.marks.Toggle(2);
  int16_t n = 2;
  EXPECT_EQ(View(n), -1);

  EXPECT_EQ(Title(), "Viewing Record # 2 of  3");
  EXPECT_EQ(Inner(2, 70, 6), "MARKED");
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"Name Of Site:", Padded("Example", 32)}, {"Address:", Padded("http://www.example.com/", 60)},
      {"Type Of Site:", Padded("Search", 15)},  {"Username:", Padded("jane", 15)},
      {"Password:", Padded("********", 15)},    {"Comment:", Padded("Daily use", 55)},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = 3 + 2 * static_cast<int>(i);
    SCOPED_TRACE(row);
    EXPECT_EQ(Inner(row, 3, static_cast<int>(rows[i].first.size())), rows[i].first);
    EXPECT_EQ(Inner(row, 20, static_cast<int>(rows[i].second.size())), rows[i].second);
    EXPECT_EQ(Attr(row + 1, 20), 0x1F);
  }
  EXPECT_EQ(Inner(11, 36, 10), "(R=Reveal)");
  EXPECT_FALSE(ScreenHas("s3cret"));

  const std::string keys1 = "A=Add, E=Edit, D=Delete, M=Mark/Unmark, P=Print";
  const std::string keys2 =
      "N=Next, B=Previous, HOME=First, END=Last, ESC=Cancel, CR=Return, G=Menu";
  EXPECT_EQ(Inner(20, CentredCol(keys1), static_cast<int>(keys1.size())), keys1);
  EXPECT_EQ(Inner(21, CentredCol(keys2), static_cast<int>(keys2.size())), keys2);
  EXPECT_EQ(Attr(21, CentredCol(keys1)), 0x1F);
  EXPECT_EQ(Attr(1, 5), 0x1F);  // frame
}

TEST_F(RecordViewTest, UnmarkedRecordLeavesTheMarkCellBlank) {
  WriteSites(Numbered(12));
  int16_t n = 5;
  EXPECT_EQ(View(n), -1);
  EXPECT_EQ(Title(), "Viewing Record # 5 of  12");
  EXPECT_EQ(Inner(2, 70, 6), "      ");
}

TEST_F(RecordViewTest, LeavingKeysGiveTheirResults) {
  struct Case {
    int key;
    int result;
  };
  const Case cases[] = {
      {tk::kKeyEnter, view::kViewReturn},
      {tk::kKeyEsc, view::kViewCancel},
      {'G', view::kViewMenu},
      {'g', view::kViewMenu},
  };
  WriteSites(Numbered(3));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    int16_t n = 2;
    backend.PushKey(c.key);
    EXPECT_EQ(View(n), c.result);
    EXPECT_EQ(n, 2) << "the caller reads the record left on from n";
    EXPECT_TRUE(toolkit.Windows().empty());
    EXPECT_EQ(toolkit.Modal(), nullptr);
  }
}

TEST_F(RecordViewTest, PagingStopsAtBothEnds) {
  struct Case {
    int16_t start;
    std::vector<int> keys;
    int16_t end;
  };
  const Case cases[] = {
      {1, {'B'}, 1},
      {1, {'b'}, 1},
      {1, {tk::kKeyPgUp}, 1},
      {4, {'N'}, 4},
      {4, {'n'}, 4},
      {4, {tk::kKeyPgDn}, 4},
      {1, {'N', 'n', tk::kKeyPgDn}, 4},
      {4, {'B', tk::kKeyPgUp}, 2},
      {3, {tk::kKeyHome}, 1},
      {2, {tk::kKeyEnd}, 4},
      {1, {tk::kKeyEnd, 'N', tk::kKeyHome, 'B'}, 1},
  };
  WriteSites(Numbered(4));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << ", " << c.keys.size() << " keys");
    int16_t n = c.start;
    for (int key : c.keys) backend.PushKey(key);
    EXPECT_EQ(View(n), -1);
    EXPECT_EQ(n, c.end);
    EXPECT_EQ(ShownName(), "Site " + std::to_string(c.end));
    EXPECT_EQ(Title(), "Viewing Record # " + std::to_string(c.end) + " of  4");
  }
}

// A page move reads the record afresh; a refused one does not touch the
// screen. Home and End redraw even when they stay where they are.
TEST_F(RecordViewTest, HomeAndEndRedrawInPlace) {
  struct Case {
    int16_t start;
    int key;
    bool redraws;
  };
  const Case cases[] = {
      {1, tk::kKeyHome, true},
      {3, tk::kKeyEnd, true},
      {1, 'B', false},
      {3, 'N', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    WriteSites(Numbered(3));
    int16_t n = c.start;
    backend.PushAction([&] {
      state.record_buffer = testing_support::MakeSite({"Changed behind"});
      EXPECT_TRUE(sites::WriteRecord(state, c.start).ok());
    });
    backend.PushKey(c.key);
    EXPECT_EQ(View(n), -1);
    EXPECT_EQ(ShownName(), c.redraws ? "Changed behind" : "Site " + std::to_string(c.start));
  }
}

TEST_F(RecordViewTest, MarkKeysToggleOnlyTheMarkCell) {
  WriteSites(Numbered(3));
  for (int key : {'M', 'm', ' '}) {
    SCOPED_TRACE(key);
    state.marks.Clear();
    int16_t n = 2;
    backend.PushKey(key);
    backend.PushAction([&] {
      EXPECT_EQ(Inner(2, 70, 6), "MARKED");
      EXPECT_TRUE(state.marks.IsMarked(2));
    });
    backend.PushKey(key);
    EXPECT_EQ(View(n), -1);
    EXPECT_EQ(Inner(2, 70, 6), "      ");
    EXPECT_FALSE(state.marks.IsMarked(2));
  }
}

TEST_F(RecordViewTest, MarkFollowsTheRecordNumberWhilePaging) {
  WriteSites(Numbered(3));
  int16_t n = 1;
  backend.PushKeys({'m', 'N'});
  backend.PushAction([&] { EXPECT_EQ(Inner(2, 70, 6), "      "); });
  backend.PushKey('B');
  EXPECT_EQ(View(n), -1);
  EXPECT_EQ(Inner(2, 70, 6), "MARKED");
}

TEST_F(RecordViewTest, RevealShowsThePasswordUntilThePageMoves) {
  WriteSites({{"One", "", "", "", "pw-one"}, {"Two", "", "", "", "pw-two"}});
  const std::string masked = Padded("********", 15);
  int16_t n = 1;
  backend.PushKey('R');
  backend.PushAction([&] {
    EXPECT_EQ(Inner(11, 20, 15), Padded("pw-one", 15));
    EXPECT_EQ(Inner(11, 36, 10), "(R=Hide)  ");
  });
  backend.PushKey('r');
  backend.PushAction([&] {
    EXPECT_EQ(Inner(11, 20, 15), masked);
    EXPECT_EQ(Inner(11, 36, 10), "(R=Reveal)");
  });
  backend.PushKeys({'r', 'N'});
  backend.PushAction([&] { EXPECT_EQ(Inner(11, 20, 15), masked); });
  backend.PushKey('R');
  EXPECT_EQ(View(n), -1);
  EXPECT_EQ(Inner(11, 20, 15), Padded("pw-two", 15));
  EXPECT_EQ(Inner(11, 36, 10), "(R=Hide)  ");
}

TEST_F(RecordViewTest, DeletePaths) {
  struct Case {
    const char* what;
    int count;
    int16_t start;
    std::vector<int> marked;
    int delete_key;
    int confirm_key;
    int result;     // -1: the view is still open
    int16_t shown;  // the record shown afterwards
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {"only site", 1, 1, {}, 'D', tk::kKeyEnter, view::kViewReturn, 1, {}},
      {"last of several", 3, 3, {}, 'd', tk::kKeyEnter, -1, 1, {"Site 1", "Site 2"}},
      {"middle", 3, 2, {}, tk::kKeyDel, tk::kKeyEnter, -1, 2, {"Site 1", "Site 3"}},
      {"marked, shown one kept",
       5,
       3,
       {2, 4},
       'D',
       tk::kKeyEnter,
       -1,
       1,
       {"Site 1", "Site 3", "Site 5"}},
      {"kept by Esc", 3, 2, {}, 'D', tk::kKeyEsc, -1, 2, {"Site 1", "Site 2", "Site 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSites(Numbered(c.count));
    state.marks.Clear();
    for (int r : c.marked) state.marks.Toggle(r);
    int16_t n = c.start;
    backend.PushKeys({c.delete_key, c.confirm_key});
    EXPECT_EQ(View(n), c.result);
    EXPECT_EQ(StoredNames(), c.left);
    EXPECT_EQ(state.record_count, static_cast<int16_t>(c.left.size()));
    EXPECT_FALSE(state.marks.AnyMarked());
    if (c.result == -1) {
      EXPECT_EQ(n, c.shown);
      EXPECT_EQ(ShownName(), c.left[c.shown - 1]);
      EXPECT_EQ(Title(), "Viewing Record # " + std::to_string(c.shown) + " of  " +
                             std::to_string(c.left.size()));
      EXPECT_EQ(Inner(2, 70, 6), "      ");
    } else {
      EXPECT_TRUE(toolkit.Windows().empty());
    }
  }
}

TEST_F(RecordViewTest, AddUpdatesTheTitleButKeepsTheShownSite) {
  WriteSites({{"Bravo", "b"}, {"Delta", "d"}});
  int16_t n = 2;
  backend.PushKey('a');
  backend.PushText("Alpha");
  backend.PushKey(tk::kKeyEnter);
  backend.PushAction([&] {
    EXPECT_EQ(Title(), "Viewing Record # 2 of  3");
    EXPECT_EQ(ShownName(), "Delta");
  });
  // The edit starts from record 2 as now stored, which the sort made Bravo.
  backend.PushKey('e');
  backend.PushAction(
      [&] { EXPECT_TRUE(ScreenHas("Bravo")) << "the form shows the stored record 2"; });
  backend.PushKey(tk::kKeyEsc);
  EXPECT_EQ(View(n), -1);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Alpha", "Bravo", "Delta"}));
  EXPECT_EQ(ShownName(), "Bravo");
}

TEST_F(RecordViewTest, InsertAddsLikeA) {
  WriteSites({{"Bravo", "b"}});
  int16_t n = 1;
  backend.PushKey(tk::kKeyIns);
  backend.PushText("Charlie");
  backend.PushKey(tk::kKeyEnter);
  EXPECT_EQ(View(n), -1);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Bravo", "Charlie"}));
  EXPECT_EQ(Title(), "Viewing Record # 1 of  2");
}

TEST_F(RecordViewTest, EditRedisplaysWithoutClearing) {
  WriteSites({{"Bravo", "b"}, {"Delta", "d"}});
  state.marks.Toggle(1);
  int16_t n = 1;
  backend.PushKey('E');
  backend.PushText("Renamed");
  backend.PushKey(tk::kKeyEnter);
  EXPECT_EQ(View(n), -1);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Renamed", "Delta"}));
  EXPECT_EQ(ShownName(), "Renamed");
  EXPECT_EQ(Inner(2, 70, 6), "MARKED");
}

TEST_F(RecordViewTest, HelpKeyComesBackToTheSameScreen) {
  WriteSites(Numbered(2));
  int16_t n = 2;
  backend.PushKey(tk::kKeyF1);
  backend.PushAction([&] { EXPECT_EQ(Title(), ""); });  // the help viewer covers the view
  backend.PushKey(tk::kKeyEsc);
  EXPECT_EQ(View(n), -1);
  EXPECT_EQ(Title(), "Viewing Record # 2 of  2");
  EXPECT_EQ(ShownName(), "Site 2");
}

// One copy as a file receives it: an empty line, then the eleven lines.
std::string FileCopy(const std::string& name, const std::string& password) {
  std::string out = "\r\n";
  out += " Name Of Site:      " + name + std::string(32 - name.size(), ' ') + "\r\n\r\n";
  out += " Address:           " + std::string(60, ' ') + "\r\n\r\n";
  out += " Type Of Site:      " + std::string(15, ' ') + "\r\n\r\n";
  out += " Username:          " + std::string(15, ' ') + "\r\n\r\n";
  out += " Password:          " + password + std::string(15 - password.size(), ' ') + "\r\n\r\n";
  out += " Comment:           " + std::string(55, ' ') + "\r\n";
  return out;
}

class RecordPrintTest : public RecordViewTest {
 protected:
  void SetUp() override { WriteSites({{"Printed", "", "", "", "hunter2"}, {"Other"}}); }

  void Preset(const std::string& file, uint8_t append) {
    std::string name = file;
    name.resize(sizeof view.print.file_name, ' ');
    std::copy(name.begin(), name.end(), view.print.file_name);
    view.print.append = append;
    view.print.port = 1;
    view.print.copies = 9;  // the view starts every print on one copy
  }

  // Opens the dialog, types the number of copies (Tab to its field) and OK.
  void PushPrint(const char* copies) {
    backend.PushKey('p');
    backend.PushKeys({tk::kKeyTab, tk::kKeyTab, tk::kKeyTab});
    backend.PushText(copies);
    backend.PushKey(tk::kKeyEnter);
  }
};

TEST_F(RecordPrintTest, TwoCopiesAppendedToAFile) {
  Preset("OUT.TXT", 1);
  testing_support::WriteBytes(dir.File("OUT.TXT"), "kept\r\n");
  int16_t n = 1;
  PushPrint("2");
  EXPECT_EQ(View(n), -1);
  const std::string copy = FileCopy("Printed", "hunter2");
  EXPECT_EQ(ReadBytes(dir.File("OUT.TXT")), "kept\r\n" + copy + copy);
  EXPECT_EQ(view.print.copies, 2);
  EXPECT_EQ(ShownName(), "Printed");
  EXPECT_EQ(Title(), "Viewing Record # 1 of  2");
}

TEST_F(RecordPrintTest, ReplacingWritesOneCopyByDefaultInAPrivateFile) {
  Preset("NEW.TXT", 0);
  testing_support::WriteBytes(dir.File("NEW.TXT"), "old contents");
  int16_t n = 1;
  backend.PushKeys({'P', tk::kKeyEnter});
  EXPECT_EQ(View(n), -1);
  EXPECT_EQ(ReadBytes(dir.File("NEW.TXT")), FileCopy("Printed", "hunter2"));
  EXPECT_EQ(view.print.copies, 1);

  Preset("FRESH.TXT", 0);
  backend.PushKeys({'P', tk::kKeyEnter});
  EXPECT_EQ(View(n), -1);
  EXPECT_EQ(testing_support::FileMode(dir.File("FRESH.TXT")), 0600);
}

TEST_F(RecordPrintTest, TextFilesUtf8GivesAFileLfLineEnds) {
  WriteSettings("[General]\r\nTextFiles=UTF-8\r\n");
  Preset("UTF8.TXT", 0);
  int16_t n = 1;
  backend.PushKeys({'P', tk::kKeyEnter});
  EXPECT_EQ(View(n), -1);
  std::string expected;
  for (const char c : FileCopy("Printed", "hunter2")) {
    if (c != '\r') expected.push_back(c);
  }
  EXPECT_EQ(ReadBytes(dir.File("UTF8.TXT")), expected);
}

TEST_F(RecordPrintTest, ZeroCopiesEmptiesAReplacedFile) {
  Preset("OUT.TXT", 0);
  testing_support::WriteBytes(dir.File("OUT.TXT"), "old contents");
  int16_t n = 1;
  PushPrint("0");
  EXPECT_EQ(View(n), -1);
  EXPECT_TRUE(testing_support::Exists(dir.File("OUT.TXT")));
  EXPECT_EQ(ReadBytes(dir.File("OUT.TXT")), "");
}

TEST_F(RecordPrintTest, CancelledDialogPrintsNothing) {
  Preset("OUT.TXT", 0);
  int16_t n = 1;
  backend.PushKeys({'p', tk::kKeyEsc});
  EXPECT_EQ(View(n), -1);
  EXPECT_FALSE(testing_support::Exists(dir.File("OUT.TXT")));
  EXPECT_EQ(Title(), "Viewing Record # 1 of  2");
}

// The printout carries what the screen shows: after an add the old site is
// still on screen, and that is the one printed.
TEST_F(RecordPrintTest, PrintsTheShownSite) {
  Preset("OUT.TXT", 0);
  int16_t n = 1;
  backend.PushKey('a');
  backend.PushText("Aardvark");
  backend.PushKey(tk::kKeyEnter);
  backend.PushKeys({'p', tk::kKeyEnter});
  EXPECT_EQ(View(n), -1);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Aardvark", "Other", "Printed"}));
  EXPECT_EQ(ReadBytes(dir.File("OUT.TXT")), FileCopy("Printed", "hunter2"));
}

TEST_F(RecordPrintTest, AFileThatCannotBeCreatedIsReported) {
  Preset("no/such/folder/OUT.TXT", 0);
  int16_t n = 1;
  std::string shot;
  backend.PushKeys({'p', tk::kKeyEnter});
  backend.PushAction([&] { shot = backend.screen().ToString(); });
  backend.PushKeys({tk::kKeyEnter, 'N'});
  EXPECT_EQ(View(n), -1);
  EXPECT_EQ(n, 2);  // the key loop went on
  EXPECT_NE(shot.find("The record could not be printed:"), std::string::npos) << shot;
  EXPECT_NE(shot.find("no/such/folder/OUT.TXT: No such file or directory"), std::string::npos);
  EXPECT_FALSE(ScreenHas("Error")) << "the view is back once a key is pressed";
}

}  // namespace
