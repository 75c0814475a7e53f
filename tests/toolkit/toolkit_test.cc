// The desktop, windows and the event wait: centring and cutting, frames and
// titles, the callback protocol, the modal window, the help request's topic, the
// status line and the program's direct writes.
#include "toolkit/toolkit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "toolkit/screen/events.h"
#include "toolkit/screen/headless_backend.h"
#include "toolkit/screen/window.h"
#include "toolkit/status_line.h"

namespace tk {
namespace {

class ToolkitTest : public ::testing::Test {
 protected:
  ToolkitTest() { toolkit.OpenDesktop(DesktopSettings{}); }

  Window* OpenWindow(int rows, int cols, std::string title = "", WindowStyle style = {}) {
    return toolkit.Open(std::make_unique<Window>(rows, cols, std::move(title), style));
  }

  StatusLineSpec Status() {
    StatusLineSpec spec;
    spec.items = {{"~F1~ Help", kKeyF1, kEvHelp}, {"~Alt-X~ Exit", AltKey('x'), EventCode(10009)}};
    return spec;
  }

  HeadlessBackend backend;
  Toolkit toolkit{backend};
};

TEST_F(ToolkitTest, DesktopHasTitleRowDesktopAndStatusRow) {
  toolkit.Refresh();
  const Screen& s = backend.screen();
  EXPECT_EQ(s.TextAt(0, 35, 9), "Linkvault");  // column 40 - 9 / 2, counted from 1
  EXPECT_EQ(s.At(0, 0).attr, 0x70);
  EXPECT_EQ(s.At(12, 40), (Cell{' ', 0x07}));
  EXPECT_EQ(s.At(24, 79).attr, 0x70);
}

TEST_F(ToolkitTest, CentringFollowsTheHalvesRuleAndCutsAtTheRightEdge) {
  struct Case {
    int cols;
    std::string text;
    int first_col;  // 1-based inside the window
  } cases[] = {
      {38, "There are no sites in the database", 3},  // 19 - 17 + 1
      {40, "abc", 20},                                // 20 - 1 + 1
      {25, "Please wait", 8},                         // 12 - 5 + 1
      {10, "abcdefghijklmnop", 1},                    // wider than the window
  };
  for (const auto& c : cases) {
    Window w(2, c.cols, "", WindowStyle{});
    w.WriteCentred(1, c.text);
    const std::string row = w.InnerText(1);
    const size_t at = row.find(c.text.substr(0, 3));
    ASSERT_NE(at, std::string::npos) << c.text;
    EXPECT_EQ(static_cast<int>(at) + 1, c.first_col) << c.text;
    EXPECT_EQ(row.size(), static_cast<size_t>(c.cols)) << "nothing written past the edge";
  }
  Window w(1, 5, "", WindowStyle{});
  w.Write(1, 3, "abcdef");
  EXPECT_EQ(w.InnerText(1), "  abc");
}

TEST_F(ToolkitTest, FrameAndTitleAreDrawnAroundTheInterior) {
  WindowStyle style;
  style.text_attr = 0x1F;
  style.frame_attr = 0x70;
  style.title_attr = 0x4F;
  Window* w = OpenWindow(4, 40, "Notice", style);
  w->WriteCentred(2, "hello");
  toolkit.Refresh();
  const Screen& s = backend.screen();
  // 6 x 42 outer, centred: rows 9..14, columns 19..60 (0-based).
  EXPECT_EQ(w->top(), 9);
  EXPECT_EQ(w->left(), 19);
  EXPECT_EQ(s.At(9, 19).ch, 0xDA);
  EXPECT_EQ(s.At(9, 60).ch, 0xBF);
  EXPECT_EQ(s.At(14, 19).ch, 0xC0);
  EXPECT_EQ(s.At(14, 60).ch, 0xD9);
  EXPECT_EQ(s.At(12, 19).ch, 0xB3);
  EXPECT_EQ(s.At(12, 19).attr, 0x70);
  EXPECT_NE(s.RowText(9).find(" Notice "), std::string::npos);
  EXPECT_EQ(s.At(9, static_cast<int>(s.RowText(9).find("Notice"))).attr, 0x4F);
  EXPECT_EQ(s.TextAt(11, 20 + 18, 5), "hello");  // column 20 - 5 / 2 + 1 inside
  EXPECT_EQ(s.At(11, 20).attr, 0x1F);
}

TEST_F(ToolkitTest, AWindowWiderThanTheScreenLosesItsSideFrame) {
  Window* w = OpenWindow(22, 80, "Viewing");
  w->Write(1, 1, "X");
  w->Write(1, 80, "Y");
  toolkit.Refresh();
  EXPECT_EQ(backend.screen().At(1, 0).ch, 'X');
  EXPECT_EQ(backend.screen().At(1, 79).ch, 'Y');
  EXPECT_EQ(backend.screen().At(23, 0).ch, 0xC4) << "bottom frame on row 24";
}

TEST_F(ToolkitTest, CallbackResultIsWhatTheWaitReturns) {
  Window* w = OpenWindow(3, 10);
  int seen = 0;
  w->SetCallback([&](Window&, const Event& event) {
    seen = event.code;
    return event.code == kEvCancel ? kEvNone : EventCode(event.code + 1);
  });
  backend.PushKeys({kKeyEnter, kKeyEsc, 'q'});
  EXPECT_EQ(toolkit.WaitEvent().code, kEvAccept + 1);
  EXPECT_EQ(seen, kEvAccept);
  EXPECT_EQ(toolkit.WaitEvent().code, kEvNone);
  const Event q = toolkit.WaitEvent();
  EXPECT_EQ(q.code, kEvKey + 1);
  EXPECT_EQ(q.key, 'q');
  EXPECT_THROW(toolkit.WaitEvent(), SessionEnded);
}

TEST_F(ToolkitTest, EventsGoToTheFrontWindowOnly) {
  Window* back = OpenWindow(3, 10);
  Window* front = OpenWindow(3, 10);
  int back_calls = 0, front_calls = 0;
  back->SetCallback([&](Window&, const Event& event) { return ++back_calls, event.code; });
  front->SetCallback([&](Window&, const Event& event) { return ++front_calls, event.code; });
  backend.PushKey('a');
  toolkit.WaitEvent();
  EXPECT_EQ(front_calls, 1);
  EXPECT_EQ(back_calls, 0);
  toolkit.Close(front);
  EXPECT_EQ(toolkit.Active(), back);
  backend.PushKey('a');
  toolkit.WaitEvent();
  EXPECT_EQ(back_calls, 1);
}

TEST_F(ToolkitTest, ACallbackMayCloseItsOwnWindow) {
  Window* w = OpenWindow(3, 10);
  w->SetCallback([&](Window& self, const Event& event) {
    toolkit.Close(&self);
    return event.code;
  });
  backend.PushKeys({'a', 'b'});
  EXPECT_EQ(toolkit.WaitEvent().code, kEvKey);
  EXPECT_FALSE(toolkit.IsOpen(w));
  EXPECT_EQ(toolkit.WaitEvent().code, kEvKey) << "no window: plain key codes";
}

TEST_F(ToolkitTest, ClosingTheActiveWindowBringsBackTheOneItWasOpenedFrom) {
  Window* list = OpenWindow(10, 40, "list");
  Window* other = OpenWindow(5, 20, "other");
  toolkit.BringToFront(list);
  Window* form = OpenWindow(5, 30, "form");        // opened from the list
  Window* message = OpenWindow(3, 20, "message");  // opened from the form
  list->set_hidden(true);

  toolkit.Close(form);  // not in front: nothing moves
  EXPECT_EQ(toolkit.Active(), message);
  toolkit.Close(message);  // its opener has gone: the form's opener comes back
  EXPECT_EQ(toolkit.Active(), list);
  EXPECT_FALSE(list->hidden());
  toolkit.Close(list);  // opened from nothing: the z-order decides
  EXPECT_EQ(toolkit.Active(), other);
}

TEST_F(ToolkitTest, StatusLineHotKeysWorkOnlyWithoutAModalWindow) {
  toolkit.SetStatusLine(std::make_unique<StatusLine>(Status()));
  Window* w = OpenWindow(3, 10);
  backend.PushKey(AltKey('x'));
  EXPECT_EQ(toolkit.WaitEvent().code, 10009);
  toolkit.SetModal(w);
  backend.PushKey(AltKey('x'));
  EXPECT_EQ(toolkit.WaitEvent().code, kEvKey);
  toolkit.Close(w);
  EXPECT_EQ(toolkit.Modal(), nullptr) << "closing the modal window clears it";
}

TEST_F(ToolkitTest, StatusItemsAreDrawnFromColumnTwoAndAnswerClicks) {
  toolkit.SetStatusLine(std::make_unique<StatusLine>(Status()));
  toolkit.Refresh();
  EXPECT_EQ(backend.screen().TextAt(24, 0, 20), " F1 Help Alt-X Exit ");
  EXPECT_EQ(backend.screen().At(24, 1).attr, 0x74) << "hot part";
  EXPECT_EQ(backend.screen().At(24, 4).attr, 0x70);
  backend.PushClick(24, 12);
  EXPECT_EQ(toolkit.WaitEvent().code, 10009);
}

TEST_F(ToolkitTest, DirectWritesSurviveWindowsAndStatusRedraws) {
  toolkit.DirectWrite(25, 21, "Data File: X.DAT", 0x70);
  Window* w = OpenWindow(23, 78);
  toolkit.Refresh();
  EXPECT_NE(backend.screen().TextAt(24, 20, 16), "Data File: X.DAT") << "covered by the window";
  toolkit.Close(w);
  toolkit.SetStatusLine(std::make_unique<StatusLine>(Status()));
  toolkit.Refresh();
  EXPECT_EQ(backend.screen().TextAt(24, 20, 16), "Data File: X.DAT");
}

TEST_F(ToolkitTest, OnlyTheHelpRequestCarriesTheActiveWindowsTopic) {
  class Topical : public Window {
   public:
    Topical() : Window(2, 10, "", WindowStyle{}) {}
    int HelpTopic() const override { return 42; }
  };
  toolkit.Open(std::make_unique<Topical>());
  backend.PushKeys({'a', kKeyF1});
  EXPECT_EQ(toolkit.WaitEvent().help_topic, 0);
  const Event help = toolkit.WaitEvent();
  EXPECT_EQ(help.code, kEvHelp);
  EXPECT_EQ(help.help_topic, 42);
  // The status line's help item asks for the same topic as F1 does.
  toolkit.SetStatusLine(std::make_unique<StatusLine>(Status()));
  backend.PushClick(24, 3);
  const Event clicked = toolkit.WaitEvent();
  EXPECT_EQ(clicked.code, kEvHelp);
  EXPECT_EQ(clicked.help_topic, 42);
  backend.PushClick(24, 12);
  EXPECT_EQ(toolkit.WaitEvent().help_topic, 0) << "the exit item asks for no help";
}

TEST_F(ToolkitTest, ClicksBehindTheModalWindowAreIgnoredAndFrontClicksActivate) {
  Window* left = OpenWindow(3, 10);
  left->MoveTo(2, 0);
  Window* right = OpenWindow(3, 10);
  right->MoveTo(2, 40);
  std::vector<int> left_codes;
  left->SetCallback([&](Window&, const Event& event) {
    left_codes.push_back(event.code);
    return event.code;
  });
  backend.PushClick(3, 3);
  toolkit.WaitEvent();
  EXPECT_EQ(toolkit.Active(), left);
  EXPECT_EQ(left_codes, std::vector<int>{kEvActivated});
  toolkit.SetModal(left);
  backend.PushClick(3, 43);
  toolkit.WaitEvent();
  EXPECT_EQ(toolkit.Active(), left) << "the window behind the modal one stays behind";
}

TEST_F(ToolkitTest, ClicksCarryTheirCellAndPairUpOnOneRowOfOneWindow) {
  Window* left = OpenWindow(3, 10);
  left->MoveTo(2, 0);
  Window* right = OpenWindow(3, 10);
  right->MoveTo(2, 40);
  const struct {
    const char* name;
    int row, col;
    uint32_t ticks_before;
    int clicks;
  } presses[] = {
      {"first", 3, 3, 50, 1},
      {"same row, another column, 8 ticks on", 3, 6, 8, 2},
      {"a third quick press starts a new pair", 3, 6, 2, 1},
      {"another row", 4, 6, 2, 1},
      {"9 ticks on", 4, 6, 9, 1},
      {"same row of another window", 4, 43, 1, 1},
      {"outside every window", 4, 30, 1, 1},
  };
  for (const auto& p : presses) {
    SCOPED_TRACE(p.name);
    backend.PushClick(p.row, p.col, p.ticks_before);
    const Event event = toolkit.WaitEvent();
    EXPECT_EQ(event.row, p.row);
    EXPECT_EQ(event.col, p.col);
    EXPECT_EQ(event.clicks, p.clicks);
    EXPECT_EQ(event.key, kKeyNone);
  }
}

TEST_F(ToolkitTest, WindowMenuBoxReportsItsCode) {
  WindowStyle style;
  style.window_menu_box = true;
  Window* w = OpenWindow(3, 20, "Menu", style);
  toolkit.Refresh();
  EXPECT_EQ(backend.screen().TextAt(w->top(), w->left() + 1, 3), "[\xFE]");
  backend.PushClick(w->top(), w->left() + 2);
  EXPECT_EQ(toolkit.WaitEvent().code, kEvWindowMenu);
}

TEST_F(ToolkitTest, PostedEventsComeBeforeInput) {
  OpenWindow(3, 10);
  backend.PushKey('a');
  toolkit.PostEvent(kEvCancel);
  EXPECT_EQ(toolkit.WaitEvent().code, kEvCancel);
  EXPECT_EQ(toolkit.WaitEvent().code, kEvKey);
}

TEST_F(ToolkitTest, ResizeRedrawsWithoutReportingAnEvent) {
  backend.PushResize();
  backend.PushKey('z');
  const Event z = toolkit.WaitEvent();
  EXPECT_EQ(z.code, kEvKey);
  EXPECT_EQ(z.key, 'z');
}

}  // namespace
}  // namespace tk
