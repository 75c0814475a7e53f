// Menus on the headless back-end: the bar, hot letters, Enter, clicks, Esc
// and help topics, through the toolkit's event wait.
#include "toolkit/controls/menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/screen/events.h"
#include "toolkit/screen/frame.h"
#include "toolkit/screen/headless_backend.h"
#include "toolkit/screen/keys.h"
#include "toolkit/toolkit.h"

namespace tk {
namespace {

// Each item gives its text with the hot letter between tildes, the event code it reports and its
// help topic. The codes skip from 10006 to 10009, so the last item's code is not the first one's
// plus its index.
MenuSpec Sample() {
  MenuSpec spec;
  spec.title = "Menu";
  spec.text_attr = 0x70;
  spec.hot_attr = 0x74;
  spec.bar_attr = 0x1F;
  spec.bar_hot_attr = 0x1E;
  spec.items = {
      {"~A~dd site", EventCode(10004), 31},
      {"~L~ist sites", EventCode(10005), 32},
      {"~F~ind", EventCode(10006), 33},
      {"E~x~it", EventCode(10009), 34},
  };
  return spec;
}

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override { menu_ = toolkit_.Open(std::make_unique<Menu>(Sample())); }
  // The key is queued before the wait, so that the wait has something to read.
  Event PressForEvent(int key) {
    backend_.PushKey(key);
    return toolkit_.WaitEvent();
  }
  int Press(int key) { return PressForEvent(key).code; }
  // Row and column count from the menu's top-left frame cell, so row 0 is the frame line and item
  // i stands on row i + 1.
  int Click(int row, int col) {
    backend_.PushClick(menu_->top() + row, menu_->left() + col);
    return toolkit_.WaitEvent().code;
  }
  const Screen& Shown() {
    toolkit_.Refresh();
    return backend_.screen();
  }
  Cell At(int row, int col) { return Shown().At(menu_->top() + row, menu_->left() + col); }

  // Members are built in this order, and the toolkit's initializer needs the back-end to exist
  // already.
  HeadlessBackend backend_;
  Toolkit toolkit_{backend_};
  // The toolkit takes the menu by unique_ptr in SetUp; this is only a plain pointer to it.
  Menu* menu_ = nullptr;
};

TEST_F(MenuTest, SizedToItsLongestItemWithOneRowEach) {
  EXPECT_EQ(menu_->rows(), 4);
  EXPECT_EQ(menu_->cols(), 12);  // "List sites" and a blank column either side
  EXPECT_EQ(At(0, 0).ch, kBoxTopLeft);
  EXPECT_EQ(At(0, kWindowMenuBoxCol + 1).ch, kWindowMenuGlyph);
  // rows() and cols() count the interior only: 4 and 12 plus a frame cell on each side make rows 0
  // to 5 and columns 0 to 13.
  EXPECT_EQ(At(5, 13).ch, kBoxBottomRight);
}

TEST_F(MenuTest, BarItemAndOthersInTheirColours) {
  const Screen& s = Shown();
  EXPECT_EQ(s.TextAt(menu_->top() + 1, menu_->left() + 1, 12), " Add site   ");
  EXPECT_EQ(s.TextAt(menu_->top() + 2, menu_->left() + 1, 12), " List sites ");
  EXPECT_EQ(s.TextAt(menu_->top() + 4, menu_->left() + 1, 12), " Exit       ");
  // Column 1 is the blank margin, so an item's text starts at column 2 and the x of Exit is at
  // column 3. Column 12 shows that the bar runs to the last interior column.
  const struct {
    int row;
    int col;
    uint8_t attr;
  } cells[] = {
      {1, 1, 0x1F}, {1, 2, 0x1E}, {1, 3, 0x1F}, {1, 12, 0x1F},  // the bar, hot letter A
      {2, 1, 0x70}, {2, 2, 0x74}, {2, 3, 0x70},                 // L
      {4, 2, 0x70}, {4, 3, 0x74},                               // x of Exit
  };
  for (const auto& c : cells) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
    EXPECT_EQ(At(c.row, c.col).attr, c.attr);
  }
  // The bar takes its colours along: the A returns to the plain hot colour and the L gets the
  // bar's.
  Press(kKeyDown);
  EXPECT_EQ(At(1, 2).attr, 0x74);
  EXPECT_EQ(At(2, 2).attr, 0x1E);
}

TEST_F(MenuTest, KeysReportCommandsAndMoveTheBar) {
  // A hot letter reports its item's code and also moves the bar there, while Esc and unknown keys
  // leave the bar alone. For the last wrap, End puts the bar on 3, Down takes it to 0 and Enter
  // reports 10004.
  const struct {
    const char* name;
    std::vector<int> moves;  // used up, each
    int key;
    int code;
    int selected;
  } cases[] = {
      {"hot letter", {}, 'l', 10005, 1},
      {"upper-case hot letter", {}, 'L', 10005, 1},
      {"Alt+hot letter", {}, AltKey('f'), 10006, 2},
      {"hot letter inside the text", {}, 'x', 10009, 3},
      {"Enter on the first item", {}, kKeyEnter, 10004, 0},
      {"Down then Enter", {kKeyDown}, kKeyEnter, 10005, 1},
      {"Up from the first wraps", {kKeyUp}, kKeyEnter, 10009, 3},
      {"Down from the last wraps", {kKeyEnd, kKeyDown}, kKeyEnter, 10004, 0},
      {"Home", {kKeyEnd, kKeyHome}, kKeyEnter, 10004, 0},
      {"End", {kKeyEnd}, kKeyEnter, 10009, 3},
      {"Esc", {kKeyDown}, kKeyEsc, kEvCancel, 1},
      {"unknown letter", {kKeyDown}, 'q', kEvKey, 1},
      {"unknown key", {}, kKeyPgDn, kEvKey, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one menu, so the bar goes back to the first item before each.
    menu_->Select(0);
    for (int key : c.moves) EXPECT_EQ(Press(key), kEvNone);
    EXPECT_EQ(Press(c.key), c.code);
    EXPECT_EQ(menu_->selected(), c.selected);
  }
}

TEST_F(MenuTest, UnknownKeyIsLeftForTheCallback) {
  int seen = 0;
  int seen_key = kKeyNone;
  menu_->SetCallback([&](Window&, const Event& event) {
    seen = event.code;
    seen_key = event.key;
    // The callback's result replaces the event's code, so the wait reports kEvNone here and not
    // the kEvKey that the callback saw.
    return kEvNone;
  });
  EXPECT_EQ(Press('q'), kEvNone);
  EXPECT_EQ(seen, kEvKey);
  EXPECT_EQ(seen_key, 'q');
}

TEST_F(MenuTest, ClicksChooseItemsOrOpenTheWindowMenu) {
  EXPECT_EQ(Click(3, 5), 10006);
  EXPECT_EQ(menu_->selected(), 2);
  // Column 12 is past the text of Exit, so the whole interior row counts as the item.
  EXPECT_EQ(Click(4, 12), 10009);
  EXPECT_EQ(Click(0, kWindowMenuBoxCol), kEvWindowMenu);
  EXPECT_EQ(Click(0, 8), kEvNone);  // top frame line, past the box
  EXPECT_EQ(Click(5, 4), kEvNone);  // bottom frame line
  // The clicks on the frame leave the bar on item 3, where the click on Exit put it.
  EXPECT_EQ(menu_->selected(), 3);
}

TEST_F(MenuTest, F1AsksForTheBarItemsTopic) {
  const Event first = PressForEvent(kKeyF1);
  EXPECT_EQ(first.code, kEvHelp);
  EXPECT_EQ(first.help_topic, 31);
  EXPECT_EQ(PressForEvent(kKeyDown).help_topic, 0) << "only a help request carries a topic";
  // Down has moved the bar to the second item, so the same key now asks for topic 32.
  const Event second = PressForEvent(kKeyF1);
  EXPECT_EQ(second.code, kEvHelp);
  EXPECT_EQ(second.help_topic, 32);
}

TEST_F(MenuTest, SelectKeepsTheBarOnAnItem) {
  const struct {
    int index;
    int selected;
  } cases[] = {{2, 2}, {-1, 0}, {9, 3}};
  // An index outside 0 to 3 is clamped to the nearer end: -1 gives 0 and 9 gives 3.
  for (const auto& c : cases) {
    menu_->Select(c.index);
    EXPECT_EQ(menu_->selected(), c.selected);
  }
}

}  // namespace
}  // namespace tk
