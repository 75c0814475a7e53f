// The help viewer on the headless back-end: pages, links and history,
// scrolling, and what it shows for a missing topic or a faulty file.
#include "toolkit/dialogs/help_viewer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/common/temp_dir.h"
#include "toolkit/screen/headless_backend.h"
#include "toolkit/screen/keys.h"
#include "toolkit/toolkit.h"

namespace tk {
namespace {

using testing_support::TempDir;
using testing_support::WriteBytes;

// With the program's settings the window is 25 x 79 at the top left, so an
// interior cell (row, col) is screen cell (row, col): page line k of the view
// is screen row k + 1 from column 2, the buttons are on row 22.
constexpr int kButtonRow = 22;
// " Index " starts at column 2 and is 7 wide: 2 + 7 + 2 = 11. " Back " is 6 wide, so the next
// button starts at 11 + 6 + 2 = 19.
constexpr int kBackCol = 11;   // " Back " after " Index " and a gap of 2
constexpr int kCloseCol = 19;  // " Close "

std::string LongPage() {
  std::string text = ".topic 13 Long page\n";
  for (int i = 1; i <= 45; ++i) {
    text += "Line " + std::to_string(i);
    if (i == 30) text += " see {Adding a site:12}";
    text += "\n";
  }
  return text;
}

// Three topics that link to one another. On the index page both links are indented by two blanks,
// so they start at screen column 2 + 2 = 4, on rows 2 and 3; the tests below rely on those cells.
std::string HelpText() {
  return ".topic 11 Help index\n"
         "Index of subjects.\n"
         "  {Adding a site:12}\n"
         "  {Long page:13}\n"
         ".topic 12 Adding a site\n"
         "Fill in the six fields.\n"
         "Back to the {index:11}.\n" +
         LongPage();
}

// Each test starts from a freshly written help file and an open desktop. The toolkit and back-end
// stay in use over several Run calls within one test.
class HelpViewerTest : public ::testing::Test {
 protected:
  HelpViewerTest() : toolkit_(backend_), file_(dir_.File("TEST.HLP")) {
    WriteBytes(file_, HelpText());
    toolkit_.OpenDesktop(DesktopSettings{});
  }

  // Remembers the screen as it stands when the script reaches this point.
  void Snap() {
    backend_.PushAction([this] { shots_.push_back(backend_.screen()); });
  }
  // Returns when the viewer has closed, so the closing key has to be in the queue beforehand. If
  // the queue runs dry first, SessionEnded comes out instead.
  void Run(int topic, const HelpWindowSettings& settings = {}) {
    RunHelpViewer(toolkit_, file_, topic, settings);
  }
  // Page line k of the view, the 75 text columns.
  static std::string Line(const Screen& s, int k) { return s.TextAt(k + 1, 2, 75); }
  // Searches the whole screen, for messages whose exact place does not matter to the test.
  static bool Shows(const Screen& s, const std::string& text) {
    return s.ToString().find(text) != std::string::npos;
  }

  TempDir dir_;
  HeadlessBackend backend_;
  Toolkit toolkit_;
  std::string file_;
  std::vector<Screen> shots_;
};

TEST_F(HelpViewerTest, OpensOnTheTopicInTheSettingsColours) {
  Snap();
  backend_.PushKey(kKeyEsc);
  Run(12);
  ASSERT_EQ(shots_.size(), 1u);
  const Screen& s = shots_[0];
  EXPECT_NE(s.RowText(0).find(" Help On Linkvault "), std::string::npos);
  EXPECT_EQ(s.At(0, 0).ch, 0xDA);  // the frame's corner at the screen's
  // A window of 25 x 79 from (0, 0) ends at row 24, column 78, which leaves screen column 79 free.
  EXPECT_EQ(s.At(24, 78).ch, 0xD9);
  EXPECT_EQ(Line(s, 0).substr(0, 23), "Fill in the six fields.");
  // The markup "{index:11}" shrinks to its label, so the full stop follows at once.
  EXPECT_EQ(Line(s, 1).substr(0, 19), "Back to the index. ");
  EXPECT_EQ(s.At(1, 2).attr, 0x1F);
  // "Back to the " is 12 characters long, so the link starts 12 cells after the text's first
  // column, 2.
  EXPECT_EQ(s.At(2, 2 + 12).attr, 0x1E);  // "index" is a link
  const std::string buttons = s.RowText(kButtonRow);
  EXPECT_NE(buttons.find(" Index "), std::string::npos);
  EXPECT_NE(buttons.find(" Back "), std::string::npos);
  EXPECT_NE(buttons.find(" Close "), std::string::npos);
  // The title of the page on view shares the row with the buttons.
  EXPECT_NE(buttons.find("Adding a site"), std::string::npos);
  // The button's first cell is a blank, so its letter C is one column further on, at 20.
  EXPECT_EQ(s.At(kButtonRow, kCloseCol + 1).attr, 0x2F);  // hot C
  EXPECT_EQ(s.At(kButtonRow, kCloseCol + 2).attr, 0x20);
}

TEST_F(HelpViewerTest, EveryWayOfClosingReturnsAndRemovesTheWindow) {
  struct Case {
    const char* what;
    bool click;
    int key;
  };
  const Case cases[] = {
      {"Esc", false, kKeyEsc},
      {"Alt-C", false, AltKey('c')},
      {"C alone", false, 'C'},
      {"Close button", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.click) {
      backend_.PushClick(kButtonRow, kCloseCol + 2);
    } else {
      backend_.PushKey(c.key);
    }
    backend_.PushKey('x');  // must still be unread when the viewer is gone
    Run(11);
    // The unread 'x' proves that the viewer stopped at the closing input and took nothing after
    // it.
    EXPECT_FALSE(backend_.script_done());
    EXPECT_TRUE(toolkit_.Windows().empty());
    // Left in the queue, it would be the first key of the next case's viewer.
    backend_.ReadInput();  // drop the 'x'
  }
}

TEST_F(HelpViewerTest, TabSelectsALinkAndEnterFollowsIt) {
  // Nothing is selected when a page opens, so the first Tab takes the first link.
  backend_.PushKey(kKeyTab);
  Snap();
  backend_.PushKey(kKeyEnter);
  Snap();
  backend_.PushKey(kKeyEsc);
  Run(11);
  ASSERT_EQ(shots_.size(), 2u);
  EXPECT_EQ(shots_[0].At(2, 4).attr, 0x70);  // "Adding a site" selected
  EXPECT_EQ(shots_[0].At(3, 4).attr, 0x1E);  // "Long page" is not
  EXPECT_EQ(Line(shots_[1], 0).substr(0, 23), "Fill in the six fields.");
}

TEST_F(HelpViewerTest, ShiftTabFromNothingSelectsTheLastLinkInView) {
  backend_.PushKey(kKeyShiftTab);
  Snap();
  backend_.PushKey(kKeyEsc);
  Run(11);
  // "Long page" on row 3 is the last of the two links; the first keeps the plain link colour.
  EXPECT_EQ(shots_[0].At(3, 4).attr, 0x70);
  EXPECT_EQ(shots_[0].At(2, 4).attr, 0x1E);
}

TEST_F(HelpViewerTest, AClickOnALinkFollowsIt) {
  backend_.PushClick(3, 6);  // inside "Long page"
  Snap();
  backend_.PushKey(kKeyEsc);
  Run(11);
  EXPECT_EQ(Line(shots_[0], 0).substr(0, 7), "Line 1 ");
}

TEST_F(HelpViewerTest, EveryWayBackReturnsToThePageBefore) {
  struct Case {
    const char* what;
    bool click;
    int key;
  };
  const Case cases[] = {
      {"Backspace", false, kKeyBackspace},
      {"Alt-B", false, AltKey('b')},
      {"B alone", false, 'b'},
      {"Back button", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The snapshots build up over the cases, so they are cleared to keep index 0 the current one.
    shots_.clear();
    backend_.PushKeys({kKeyTab, kKeyEnter});  // index -> Adding a site
    if (c.click) {
      backend_.PushClick(kButtonRow, kBackCol + 2);
    } else {
      backend_.PushKey(c.key);
    }
    Snap();
    backend_.PushKey(kKeyEsc);
    Run(11);
    ASSERT_EQ(shots_.size(), 1u);
    EXPECT_EQ(Line(shots_[0], 0).substr(0, 18), "Index of subjects.");
    // Going back restores the selected link along with the page, so Enter would follow the same
    // link again.
    EXPECT_EQ(shots_[0].At(2, 4).attr, 0x70) << "the link followed is selected again";
  }
}

TEST_F(HelpViewerTest, BackRetracesSeveralStepsAndStopsAtTheFirstPage) {
  // index -> Adding a site -> index (its link) -> Long page
  backend_.PushKeys({kKeyTab, kKeyEnter, kKeyTab, kKeyEnter, kKeyTab, kKeyTab, kKeyEnter});
  Snap();
  // Three steps were taken forward, so the fourth Backspace has nowhere to go and must leave the
  // first page standing.
  for (int i = 0; i < 4; ++i) {
    backend_.PushKey(kKeyBackspace);
    Snap();
  }
  backend_.PushKey(kKeyEsc);
  Run(11);
  ASSERT_EQ(shots_.size(), 5u);
  // The first entry is the page before any Backspace. The index appears twice at the end because
  // the fourth Backspace changes nothing.
  const char* firsts[] = {"Line 1", "Index of subjects.", "Fill in the six fields.",
                          "Index of subjects.", "Index of subjects."};
  for (size_t i = 0; i < shots_.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Line(shots_[i], 0).substr(0, std::string(firsts[i]).size()), firsts[i]);
  }
}

TEST_F(HelpViewerTest, IndexShowsTheIndexTopic) {
  // The cast gives both elements the type int, which a braced list in a range-for needs.
  for (int key : {AltKey('i'), static_cast<int>('I')}) {
    shots_.clear();
    backend_.PushKey(key);
    Snap();
    // Going to the index by key counts as a step in the history, so Backspace returns to topic 12.
    backend_.PushKey(kKeyBackspace);
    Snap();
    backend_.PushKey(kKeyEsc);
    Run(12);
    EXPECT_EQ(Line(shots_[0], 0).substr(0, 18), "Index of subjects.");
    EXPECT_EQ(Line(shots_[1], 0).substr(0, 23), "Fill in the six fields.");
  }
}

TEST_F(HelpViewerTest, ScrollKeysMoveThePage) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    int first_line;  // "Line N" at the top of the view
  };
  // A page is 20 lines. PgDn goes from 1 to 21, and the next one stops at 26 instead of 41, so
  // that the view stays full. PgUp from there gives 26 - 20 = 6.
  const std::vector<Case> cases = {
      {"Down", {kKeyDown}, 2},
      {"Down then Up", {kKeyDown, kKeyDown, kKeyUp}, 2},
      {"Up at the top stays", {kKeyUp}, 1},
      {"PgDn", {kKeyPgDn}, 21},
      {"PgDn twice stops at the last page", {kKeyPgDn, kKeyPgDn, kKeyPgDn}, 26},
      {"End shows the last page", {kKeyEnd}, 26},
      {"End then PgUp", {kKeyEnd, kKeyPgUp}, 6},
      {"Home after End", {kKeyEnd, kKeyHome}, 1},
      {"Down at the end stays", {kKeyEnd, kKeyDown}, 26},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shots_.clear();
    for (int key : c.keys) backend_.PushKey(key);
    Snap();
    backend_.PushKey(kKeyEsc);
    Run(13);
    ASSERT_EQ(shots_.size(), 1u);
    const std::string want = "Line " + std::to_string(c.first_line);
    EXPECT_EQ(Line(shots_[0], 0).substr(0, want.size() + 1), want + " ");
    const std::string position = " Lines " + std::to_string(c.first_line) + "-" +
                                 std::to_string(c.first_line + 19) + " of 45 ";
    EXPECT_NE(shots_[0].RowText(21).find(position), std::string::npos);
  }
}

TEST_F(HelpViewerTest, TabScrollsToALinkBelowThePage) {
  backend_.PushKey(kKeyTab);
  Snap();
  backend_.PushKey(kKeyEnter);
  Snap();
  backend_.PushKey(kKeyEsc);
  Run(13);
  ASSERT_EQ(shots_.size(), 2u);
  // Line 30 is the last line in view; its link stands after "Line 30 see ".
  EXPECT_EQ(Line(shots_[0], 19).substr(0, 8), "Line 30 ");
  EXPECT_EQ(shots_[0].At(20, 2 + 12).attr, 0x70);
  EXPECT_EQ(Line(shots_[1], 0).substr(0, 23), "Fill in the six fields.");
}

TEST_F(HelpViewerTest, ScrollingASelectedLinkAwayLeavesEnterWithNothingToFollow) {
  backend_.PushKeys({kKeyTab, kKeyHome, kKeyEnter});
  Snap();
  backend_.PushKey(kKeyEsc);
  Run(13);
  EXPECT_EQ(Line(shots_[0], 0).substr(0, 7), "Line 1 ");
}

TEST_F(HelpViewerTest, AMissingTopicSaysSoAndLinksToTheIndex) {
  Snap();
  // The message page has a single link, so one Tab selects it and Enter opens topic 11.
  backend_.PushKeys({kKeyTab, kKeyEnter});
  Snap();
  backend_.PushKey(kKeyEsc);
  Run(99);
  ASSERT_EQ(shots_.size(), 2u);
  EXPECT_TRUE(Shows(shots_[0], "No help is available for this item (topic 99)."));
  EXPECT_TRUE(Shows(shots_[0], "Help index"));
  EXPECT_EQ(Line(shots_[1], 0).substr(0, 18), "Index of subjects.");
}

TEST_F(HelpViewerTest, AMissingIndexGetsNoLinkToItself) {
  HelpWindowSettings settings;
  // Topic 50 is not in the file, so the page asked for and the index are both missing. A link to
  // the index would lead back to the same message.
  settings.index_topic = 50;
  Snap();
  backend_.PushKeys({kKeyTab, kKeyEnter, AltKey('i')});
  Snap();
  backend_.PushKey(kKeyEsc);
  Run(50, settings);
  ASSERT_EQ(shots_.size(), 2u);
  EXPECT_TRUE(Shows(shots_[0], "No help is available for this item (topic 50)."));
  // Tab, Enter and Alt-I together must leave the screen as it was.
  EXPECT_EQ(shots_[1], shots_[0]);
}

TEST_F(HelpViewerTest, AFaultyFileShowsItsFault) {
  struct Case {
    const char* what;
    bool write;
    std::string text;
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      {"tab in a line", true, ".topic 1 One\nfine\nbad\there\n", {"TEST.HLP, line 3", "tab"}},
      {"link to a missing topic", true, ".topic 1 One\nsee {two:2}\n", {"line 2", "topic 2"}},
      {"no file at all", false, "", {"TEST.HLP", "missing or cannot be read"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shots_.clear();
    // The last case needs the file gone, and the case before it has just written one.
    std::remove(file_.c_str());
    if (c.write) WriteBytes(file_, c.text);
    Snap();
    backend_.PushKey(kKeyEsc);
    Run(1);
    ASSERT_EQ(shots_.size(), 1u);
    EXPECT_TRUE(Shows(shots_[0], "The help file cannot be shown"));
    for (const std::string& part : c.shown) EXPECT_TRUE(Shows(shots_[0], part)) << part;
  }
}

TEST_F(HelpViewerTest, TheFileIsReadAfreshAtEveryCall) {
  Snap();
  backend_.PushKey(kKeyEsc);
  Run(12);
  // The file changes between two calls on the same toolkit, so text kept from the first call would
  // show up in the second snapshot.
  WriteBytes(file_, ".topic 12 Adding a site\nRewritten page.\n");
  Snap();
  backend_.PushKey(kKeyEsc);
  Run(12);
  ASSERT_EQ(shots_.size(), 2u);
  EXPECT_EQ(Line(shots_[0], 0).substr(0, 23), "Fill in the six fields.");
  EXPECT_EQ(Line(shots_[1], 0).substr(0, 16), "Rewritten page. ");
}

TEST_F(HelpViewerTest, OtherSettingsGiveAWindowOfThatSizeCentred) {
  HelpWindowSettings settings;
  settings.text_rows = 5;
  settings.text_cols = 30;
  settings.title = "Small";
  Snap();
  backend_.PushKey(kKeyEsc);
  Run(12, settings);
  // 5 + 3 rows and 30 + 2 columns inside, 10 x 34 outside.
  const int top = (25 - 10) / 2;
  // The corners checked below are thus (7, 23) and (7 + 9, 23 + 33) = (16, 56).
  const int left = (80 - 34) / 2;
  const Screen& s = shots_[0];
  EXPECT_EQ(s.At(top, left).ch, 0xDA);
  EXPECT_EQ(s.At(top + 9, left + 33).ch, 0xD9);
  EXPECT_EQ(s.TextAt(top + 1, left + 2, 23), "Fill in the six fields.");
  EXPECT_NE(s.RowText(top).find(" Small "), std::string::npos);
}

TEST_F(HelpViewerTest, AWindowLargerThanTheScreenIsClippedFrameFirst) {
  // With its borders the window would be 45 x 104. The interior gets the whole screen, and the
  // text keeps its one blank column, so it starts at column 1.
  HelpWindowSettings settings;
  settings.text_rows = 40;
  settings.text_cols = 100;
  Snap();
  backend_.PushKey(kKeyEsc);
  Run(12, settings);
  // The frame lies just outside the screen, so the page starts in the corner.
  EXPECT_EQ(shots_[0].TextAt(0, 1, 23), "Fill in the six fields.");
  // The corner cell has the page's colour.
  EXPECT_EQ(shots_[0].At(0, 0).attr, 0x1F);
}

TEST_F(HelpViewerTest, TheEndOfTheSessionClosesTheWindow) {
  backend_.PushKey(kKeyDown);  // then the script runs out
  // The exception has to pass through the viewer and still leave no window behind.
  EXPECT_THROW(Run(13), SessionEnded);
  EXPECT_TRUE(toolkit_.Windows().empty());
}

}  // namespace
}  // namespace tk
