// The window menu on the headless back-end: its look, choosing an entry, and
// what each entry does to the window it was opened for.
#include "toolkit/dialogs/window_menu.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/screen/events.h"
#include "toolkit/screen/headless_backend.h"
#include "toolkit/screen/keys.h"
#include "toolkit/toolkit.h"

namespace tk {
namespace {

// Place is the window's top-left frame cell and size is the interior without the frame, so a whole
// window covers rows + 2 by cols + 2 cells. Brace lists must keep this field order. The defaulted
// comparison checks all four values.
struct Geometry {
  int top, left, rows, cols;
  bool operator==(const Geometry&) const = default;
};

// GoogleTest finds this through the argument's namespace, so a failed comparison prints the four
// numbers instead of raw bytes.
void PrintTo(const Geometry& g, std::ostream* os) {
  *os << "top " << g.top << " left " << g.left << " rows " << g.rows << " cols " << g.cols;
}

// Reads the interior size, not outer_rows(), so results compare directly with kStart and the
// expected values below.
Geometry Of(const Window& w) { return {w.top(), w.left(), w.rows(), w.cols()}; }

// The target starts here: 5 x 20 inside, 7 x 22 outside, at row 5, column 10.
constexpr Geometry kStart{5, 10, 5, 20};
// The popup opens one row below the target's top and one column in: its
// interior starts at screen row 7, its entries' text at column 13; the rows
// of its entries (interior rows 1..5, 7 and 9; rules on 6 and 8).
constexpr int kPopupTop = kStart.top + 1;
constexpr int kPopupLeft = kStart.left + 1;
// Interior rows count from 1 because the popup's frame takes row 0: EntryRow(1) is 6 + 1 = 7, and
// EntryRow(9) is 15.
int EntryRow(int interior_row) { return kPopupTop + interior_row; }
constexpr int kEntryCol = kPopupLeft + 2;

// Fixture that scripts input ahead of time: keys, clicks and actions are queued on the headless
// back-end, then the window menu runs and consumes them. Window callbacks log event codes by
// window name in codes_, and queued actions save screens in shots_, so a test can judge what
// happened while the popup was still open.
class WindowMenuTest : public ::testing::Test {
 protected:
  WindowMenuTest() : toolkit_(backend_) { toolkit_.OpenDesktop(DesktopSettings{}); }

  // The toolkit takes ownership and the returned pointer only borrows the window. The callback is
  // attached last, so events caused by opening or placing the window are not logged. Windows
  // opened under one name share one log.
  Window* OpenWindow(const std::string& name, Geometry g) {
    WindowStyle style;
    style.window_menu_box = true;
    Window* w = toolkit_.Open(std::make_unique<Window>(g.rows, g.cols, name, style));
    w->MoveTo(g.top, g.left);
    // The name is captured by copy because the callback outlives this call. Returning the code
    // unchanged lets the event go on as it came.
    w->SetCallback([this, name](Window&, const Event& event) {
      codes_[name].push_back(event.code);
      return event.code;
    });
    return w;
  }
  Window* OpenTarget() { return OpenWindow("target", kStart); }

  // All keys are queued before the menu starts, since it reads them from the script while it runs.
  // The target is passed explicitly, so it may be hidden or behind another window.
  void Run(Window& target, const std::vector<int>& keys) {
    for (int key : keys) backend_.PushKey(key);
    RunWindowMenu(toolkit_, target, MenuColours{});
  }
  // Queues a screen copy at this point of the script. Call it before pushing the key that ends the
  // menu, or the popup will already be gone from the picture.
  void Snap() {
    backend_.PushAction([this] { shots_.push_back(backend_.screen()); });
  }
  // Tells whether the named window has logged the code at least once; order and count are not
  // checked. A name with no log gives false.
  bool Got(const std::string& name, int code) const {
    auto it = codes_.find(name);
    if (it == codes_.end()) return false;
    for (int c : it->second)
      if (c == code) return true;
    return false;
  }

  // Must stay declared before toolkit_, which is constructed from it and has to be destroyed
  // first.
  HeadlessBackend backend_;
  Toolkit toolkit_;
  std::map<std::string, std::vector<int>> codes_;
  std::vector<Screen> shots_;
};

TEST_F(WindowMenuTest, ThePopupIsDrawnInThePopupColours) {
  Window* target = OpenTarget();
  Snap();
  Run(*target, {kKeyEsc});
  ASSERT_EQ(shots_.size(), 1u);
  const Screen& s = shots_[0];
  EXPECT_NE(s.RowText(kPopupTop).find(" Window "), std::string::npos);
  // The position found in the row text is used as the screen column, which relies on one character
  // for each cell.
  EXPECT_EQ(s.At(kPopupTop, static_cast<int>(s.RowText(kPopupTop).find("Window"))).attr, 0x2E);
  EXPECT_EQ(s.At(kPopupTop, kPopupLeft).attr, 0x70);  // frame
  const std::vector<std::string> entries = {"Restore",  "Move",  "Size",       "Minimise",
                                            "Maximise", "Close", "Next window"};
  // Runs in parallel with entries: index 5, Close, pairs with row 7 because a rule takes row 6.
  const int rows[] = {1, 2, 3, 4, 5, 7, 9};
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i]);
    EXPECT_EQ(s.TextAt(EntryRow(rows[i]), kEntryCol, static_cast<int>(entries[i].size())),
              entries[i]);
  }
  // The bar is on Restore: its text and its hot letter in the bar colours.
  EXPECT_EQ(s.At(EntryRow(1), kEntryCol).attr, 0x0B);
  // Restore's hot letter is its first, so column 13 has the hot attribute and column 14 the plain
  // bar one.
  EXPECT_EQ(s.At(EntryRow(1), kEntryCol + 1).attr, 0x03);
  EXPECT_EQ(s.At(EntryRow(2), kEntryCol).attr, 0x71);  // the M of Move
  EXPECT_EQ(s.At(EntryRow(2), kEntryCol + 1).attr, 0x70);
  EXPECT_EQ(s.At(EntryRow(4), kEntryCol + 2).attr, 0x71);  // the n of Minimise
  EXPECT_EQ(s.At(EntryRow(6), kEntryCol).ch, 0xC4);        // the rule above Close
  EXPECT_EQ(s.At(EntryRow(6), kEntryCol).attr, 0x7B);
}

TEST_F(WindowMenuTest, EachEntryChangesThePlaceOrSizeAsItShould) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    Geometry want;
  };
  // These overshoot on purpose, so that a limit and not the key count decides the result. From
  // column 10, 15 steps left would reach -5 and 80 right would reach 90; from row 5, 10 up would
  // reach -5 and 30 down 35.
  const std::vector<int> far_left(15, kKeyLeft), far_right(80, kKeyRight);
  const std::vector<int> far_up(10, kKeyUp), far_down(30, kKeyDown);
  // Joins three key lists; nesting a call adds a fourth, as in the cases that size in both
  // directions.
  auto concat = [](std::vector<int> a, const std::vector<int>& b, std::vector<int> c) {
    a.insert(a.end(), b.begin(), b.end());
    a.insert(a.end(), c.begin(), c.end());
    return a;
  };
  // Limits follow from the outer size. Moving down stops at row 17, as 17 + 7 - 1 = 23 is the row
  // above the status row. Sizing from (5, 10) stops at 17 x 68 inside, 19 x 70 outside, which ends
  // at row 23, column 79. Esc after a move ends it without undoing it, hence row 4. The bar skips
  // rules: End lands on Next window, and two Ups reach Maximise.
  const std::vector<Case> cases = {
      {"Esc leaves the window alone", {kKeyEsc}, kStart},
      {"Move down and right", {'m', kKeyDown, kKeyDown, kKeyRight, kKeyEnter}, {7, 11, 5, 20}},
      {"Move chosen with the bar, ended by Esc",
       {kKeyDown, kKeyEnter, kKeyUp, kKeyEsc},
       {4, 10, 5, 20}},
      {"Move stops at the desktop's top row", concat({'m'}, far_up, {kKeyEnter}), {1, 10, 5, 20}},
      {"Move keeps the whole window above the status row",
       concat({'m'}, far_down, {kKeyEnter}),
       {17, 10, 5, 20}},
      {"Move keeps the window-menu box on screen, left",
       concat({'m'}, far_left, {kKeyEnter}),
       {5, -1, 5, 20}},
      {"Move keeps the window-menu box on screen, right",
       concat({'M'}, far_right, {kKeyEnter}),
       {5, 76, 5, 20}},
      {"Size grows", {'s', kKeyRight, kKeyRight, kKeyDown, kKeyEnter}, {5, 10, 6, 22}},
      {"Size shrinks to 1 x 10 at least",
       concat(concat({'s'}, far_up, {}), far_left, {kKeyLeft, kKeyEnter}),
       {5, 10, 1, 10}},
      {"Size stops where the screen ends",
       concat(concat({AltKey('s')}, far_right, {}), far_down, {kKeyEnter}),
       {5, 10, 17, 68}},
      {"Maximise by its letter", {'x'}, {1, 0, 21, 78}},
      {"Maximise with the bar",
       {kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyEnter},
       {1, 0, 21, 78}},
      {"Maximise with End and Up", {kKeyEnd, kKeyUp, kKeyUp, kKeyEnter}, {1, 0, 21, 78}},
  };
  // Each case gets a fresh window and closes it, so no remembered geometry carries over. A key
  // list must end its own menu run, since leftover keys would feed the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Window* target = OpenTarget();
    Run(*target, c.keys);
    EXPECT_EQ(Of(*target), c.want);
    EXPECT_FALSE(target->hidden());
    EXPECT_EQ(toolkit_.Windows(), std::vector<Window*>{target}) << "the popup is gone";
    toolkit_.Close(target);
  }
}

TEST_F(WindowMenuTest, ClicksChooseAnEntryOrCloseThePopup) {
  Window* target = OpenTarget();
  backend_.PushClick(EntryRow(5), kEntryCol + 3);  // Maximise
  RunWindowMenu(toolkit_, *target, MenuColours{});
  // The extra parentheses keep the macro from splitting the brace list at its commas.
  EXPECT_EQ(Of(*target), (Geometry{1, 0, 21, 78}));

  backend_.PushClick(24, 79);  // outside the popup
  backend_.PushKey('x');       // not for the menu any more
  RunWindowMenu(toolkit_, *target, MenuColours{});
  EXPECT_EQ(Of(*target), (Geometry{1, 0, 21, 78}));
  // The x is still queued, which shows that the outside click ended the menu without reading
  // another key.
  EXPECT_FALSE(backend_.script_done());
}

// One row down and one column in would put the popup at (21, 71). With 11 x 15 cells it has to
// shift to rows 13 to 23 and columns 65 to 79, so its corners are checked there.
TEST_F(WindowMenuTest, ThePopupStaysOnTheScreenNearTheBottomRightCorner) {
  Window* target = OpenWindow("target", {20, 70, 2, 8});
  Snap();
  Run(*target, {kKeyEsc});
  // 11 x 15 outside: it ends on the desktop's last row and the last column.
  const Screen& s = shots_[0];
  EXPECT_EQ(s.At(23, 79).ch, 0xD9);
  EXPECT_EQ(s.At(13, 65).ch, 0xDA);
}

// The snapshot has to fall between the m and the Enter, so the script is pushed by hand instead of
// through Run. No arrow key is sent, so the title is still on the starting row.
TEST_F(WindowMenuTest, WhileMovingTheTitleSaysHowAndComesBackAfter) {
  Window* target = OpenTarget();
  backend_.PushKey('m');
  Snap();
  backend_.PushKey(kKeyEnter);
  RunWindowMenu(toolkit_, *target, MenuColours{});
  EXPECT_NE(shots_[0].RowText(kStart.top).find("Move:"), std::string::npos);
  EXPECT_EQ(target->title(), "target");
}

TEST_F(WindowMenuTest, SizeKeepsTheContentsThatStillFit) {
  Window* target = OpenTarget();
  target->Write(1, 1, "hello world, long line");
  target->Write(2, 1, "second");
  Run(*target, {'s', kKeyUp, kKeyLeft, kKeyLeft, kKeyLeft, kKeyEnter});
  // One Up takes 5 rows to 4 and three Lefts take 20 columns to 17, exactly the length of "hello
  // world, long".
  ASSERT_EQ(Of(*target), (Geometry{5, 10, 4, 17}));
  EXPECT_EQ(target->InnerText(1), "hello world, long");
  EXPECT_EQ(target->InnerText(2).substr(0, 7), "second ");
}

TEST_F(WindowMenuTest, RestoreUndoesMaximiseEvenAfterAMove) {
  Window* target = OpenTarget();
  Run(*target, {'x'});
  Run(*target, {'m', kKeyRight, kKeyEnter});
  // The move changes the maximised window's column from 0 to 1 but must not replace the geometry
  // remembered from before maximising.
  EXPECT_EQ(Of(*target), (Geometry{1, 1, 21, 78}));
  Run(*target, {'r'});
  EXPECT_EQ(Of(*target), kStart);
  // Restore again: nothing is remembered any more.
  Run(*target, {'r'});
  EXPECT_EQ(Of(*target), kStart);
}

TEST_F(WindowMenuTest, RestoreAfterSizingAMaximisedWindowGoesBackToTheStart) {
  Window* target = OpenTarget();
  Run(*target, {'x'});
  Run(*target, {'s', kKeyUp, kKeyEnter});
  EXPECT_EQ(Of(*target), (Geometry{1, 0, 20, 78}));
  Run(*target, {'r'});
  EXPECT_EQ(Of(*target), kStart);
}

// If the second Maximise saved the current geometry again, Restore would return to the maximised
// place instead of kStart.
TEST_F(WindowMenuTest, MaximisingTwiceRemembersTheFirstGeometry) {
  Window* target = OpenTarget();
  Run(*target, {'x'});
  Run(*target, {'x'});
  Run(*target, {'r'});
  EXPECT_EQ(Of(*target), kStart);
}

// Remembered geometry is kept for each window. If it were shared, restoring target would give it
// the place of first, {3, 3, 4, 12}.
TEST_F(WindowMenuTest, MaximisedGeometryBelongsToItsWindow) {
  Window* first = OpenWindow("first", {3, 3, 4, 12});
  Window* target = OpenTarget();
  Run(*first, {'x'});
  Run(*target, {'m', kKeyDown, kKeyEnter});
  Run(*target, {'r'});  // never maximised: Restore leaves it where it is
  EXPECT_EQ(Of(*target), (Geometry{6, 10, 5, 20}));
  Run(*first, {'r'});
  EXPECT_EQ(Of(*first), (Geometry{3, 3, 4, 12}));
}

// Minimising hides the window but keeps it open, and activation passes to the other window. Both
// callbacks are told.
TEST_F(WindowMenuTest, MinimiseHidesAndTellsBothWindows) {
  OpenWindow("other", {2, 2, 3, 12});
  Window* target = OpenTarget();
  Run(*target, {'n'});
  EXPECT_TRUE(target->hidden());
  EXPECT_TRUE(toolkit_.IsOpen(target));
  EXPECT_NE(toolkit_.Active(), target);
  EXPECT_TRUE(Got("target", kEvHidden));
  EXPECT_TRUE(Got("other", kEvActivated));
}

// The limit must follow the window's present row. After moving to row 8 the outer height can reach
// 16, since 8 + 16 - 1 = 23; a limit worked out for row 5 would run over the status row.
TEST_F(WindowMenuTest, SizeAfterAMoveDownStillStopsAboveTheStatusRow) {
  Window* target = OpenTarget();
  Run(*target, {'m', kKeyDown, kKeyDown, kKeyDown, kKeyEnter});
  std::vector<int> grow(20, kKeyDown);
  grow.insert(grow.begin(), 's');
  grow.push_back(kKeyEnter);
  Run(*target, grow);
  EXPECT_EQ(target->top() + target->outer_rows() - 1, kScreenRows - 2);
}

// With every window minimised nothing on the desktop would take a key: the
// first key or click brings the front-most one back, and a key then goes
// on to it as if it had never been away.
TEST_F(WindowMenuTest, AKeyOrClickOnAnEmptyDesktopBringsTheMinimisedWindowBack) {
  for (const bool click : {false, true}) {
    SCOPED_TRACE(click ? "click" : "key");
    // Both passes use the name "target", so codes from the first would otherwise satisfy the
    // checks of the second.
    codes_.clear();
    Window* target = OpenTarget();
    Run(*target, {'n'});
    ASSERT_EQ(toolkit_.Active(), nullptr);
    // No event wait is running here, so the screen is redrawn explicitly before the hint on the
    // status row is read.
    toolkit_.Refresh();
    EXPECT_NE(backend_.screen().RowText(kScreenRows - 1).find("any key brings it back"),
              std::string::npos)
        << backend_.screen().RowText(kScreenRows - 1);
    if (click) {
      // Lies outside the target's columns 10 to 31. The click is used up by bringing the window
      // back, so the wait reports kEvNone, while a key is passed on.
      backend_.PushClick(12, 70);
      EXPECT_EQ(toolkit_.WaitEvent().code, kEvNone);
    } else {
      backend_.PushKey('a');
      EXPECT_EQ(toolkit_.WaitEvent().code, kEvKey);
      EXPECT_TRUE(Got("target", kEvKey)) << "the key reaches the window";
    }
    EXPECT_FALSE(target->hidden());
    EXPECT_EQ(toolkit_.Active(), target);
    EXPECT_TRUE(Got("target", kEvActivated));
    toolkit_.Close(target);
  }
}

TEST_F(WindowMenuTest, RestoreShowsAMinimisedWindowInFront) {
  Window* other = OpenWindow("other", {2, 2, 3, 12});
  Window* target = OpenTarget();
  Run(*target, {'n'});
  Run(*target, {'r'});
  EXPECT_FALSE(target->hidden());
  EXPECT_EQ(toolkit_.Active(), target);
  // The list runs from back to front, so the restored window must come last.
  EXPECT_EQ(toolkit_.Windows(), (std::vector<Window*>{other, target}));
  EXPECT_TRUE(Got("target", kEvActivated));
}

// Close does not remove the window itself: it posts kEvCancel to the target, even though another
// window was in front when the menu ran.
TEST_F(WindowMenuTest, ClosePostsCancelToTheWindowsOwnCallback) {
  Window* target = OpenTarget();
  Window* front = OpenWindow("front", {12, 40, 3, 12});
  Run(*target, {'c'});
  EXPECT_TRUE(toolkit_.IsOpen(target)) << "the callback decides";
  EXPECT_EQ(toolkit_.Active(), target);
  EXPECT_EQ(toolkit_.WaitEvent().code, kEvCancel);  // the posted event, before any input
  EXPECT_TRUE(Got("target", kEvCancel));
  EXPECT_FALSE(Got("front", kEvCancel));
  EXPECT_TRUE(toolkit_.IsOpen(front));
}

TEST_F(WindowMenuTest, NextWindowBringsTheBackMostOtherWindowToTheFront) {
  Window* a = OpenWindow("a", {2, 2, 3, 12});
  Window* b = OpenWindow("b", {4, 30, 3, 12});
  Window* target = OpenTarget();
  Run(*target, {'w'});
  // The order was a, b, target from back to front. The back-most, a, moves to the end and the
  // others keep their order, so repeated use visits each window in turn.
  EXPECT_EQ(toolkit_.Windows(), (std::vector<Window*>{b, target, a}));
  EXPECT_TRUE(Got("target", kEvDeactivated));
  EXPECT_TRUE(Got("a", kEvActivated));
  EXPECT_FALSE(Got("b", kEvActivated));
  // From the new front window the cycle goes on with the next back-most.
  Run(*a, {'w'});
  EXPECT_EQ(toolkit_.Windows(), (std::vector<Window*>{target, a, b}));
}

// A minimised window keeps its place in the list, so it can be the back-most choice and must be
// shown as well as activated.
TEST_F(WindowMenuTest, NextWindowBringsBackAMinimisedWindow) {
  Window* a = OpenWindow("a", {2, 2, 3, 12});
  Run(*a, {'n'});
  Window* target = OpenTarget();
  Run(*target, {'w'});
  EXPECT_FALSE(a->hidden());
  EXPECT_EQ(toolkit_.Active(), a);
}

TEST_F(WindowMenuTest, NextWindowAloneChangesNothing) {
  Window* target = OpenTarget();
  Run(*target, {'w'});
  EXPECT_EQ(toolkit_.Windows(), std::vector<Window*>{target});
  // Covers the whole menu run, so opening and closing the popup must not send the target a
  // deactivation either.
  EXPECT_FALSE(Got("target", kEvDeactivated));
}

}  // namespace
}  // namespace tk
