#include "view/go_to_record.h"

#include <gtest/gtest.h>

#include <string>

#include "toolkit/screen/keys.h"
#include "view/view_screen.h"

namespace {

using view_testing::ViewScreenTest;

class GoToRecordTest : public ViewScreenTest {
 protected:
  bool Go() {
    return Run([&] { view::GoToRecord(ui, state, view); });
  }
};

constexpr int kNotFound = 0;

// With 11 sites: which site each entry opens, or the notice it gives.
TEST_F(GoToRecordTest, EntriesOpenTheirSiteOrTellThatNoneExists) {
  struct Case {
    const char* typed;
    int opens;  // kNotFound: the notice
  };
  const Case cases[] = {
      {"1", 1},           {"2.5", 2},        {"3.5", 4},           {"7abc", 7},
      {" 6", 6},          {"11", 11},        {"abc", kNotFound},   {"0", kNotFound},
      {"-1", kNotFound},  {"12", kNotFound}, {"99999", kNotFound}, {"", kNotFound},
      {"0.4", kNotFound}, {"10.5", 10},
  };
  WriteSites(Numbered(11));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    view.jump_text = platform::BlankBytes<8>();
    const std::string held = Padded(c.typed, 8);
    std::string title;
    bool notice = false;
    backend.PushText(c.typed);
    backend.PushKey(tk::kKeyEnter);
    backend.PushAction([&] {
      title = Title();
      notice = ScreenHas("Record " + held + " not found") && ScreenHas("Notice") &&
               ScreenHas("Press any key to continue");
      if (c.opens != kNotFound) {
        // The form waits underneath the view.
        EXPECT_EQ(toolkit.Windows().size(), 2u);
      }
    });
    backend.PushKey(c.opens == kNotFound ? int{'x'} : int{tk::kKeyEsc});
    EXPECT_TRUE(Go());
    EXPECT_TRUE(toolkit.Windows().empty());
    if (c.opens == kNotFound) {
      EXPECT_TRUE(notice);
      EXPECT_EQ(title, "");
    } else {
      EXPECT_FALSE(notice);
      EXPECT_EQ(title, "Viewing Record # " + std::to_string(c.opens) + " of  11");
    }
  }
}

TEST_F(GoToRecordTest, NoticeShowsTheEightBytesAsHeld) {
  WriteSites(Numbered(3));
  backend.PushText("12");
  backend.PushKey(tk::kKeyEnter);
  backend.PushAction([&] { EXPECT_TRUE(ScreenHas("Record 12       not found")); });
  backend.PushKey(' ');
  EXPECT_TRUE(Go());
}

TEST_F(GoToRecordTest, EveryEntryOnAnEmptyTableGivesTheNotice) {
  for (const char* typed : {"1", "0", "abc"}) {
    SCOPED_TRACE(typed);
    backend.PushText(typed);
    backend.PushKey(tk::kKeyEnter);
    backend.PushAction([&] { EXPECT_TRUE(ScreenHas(" not found")); });
    backend.PushKey(' ');
    EXPECT_TRUE(Go());
  }
}

TEST_F(GoToRecordTest, OkButtonAcceptsAndCancelLeavesSilently) {
  WriteSites(Numbered(3));
  backend.PushText("3");
  backend.PushKey(tk::AltKey('o'));
  backend.PushAction([&] { EXPECT_EQ(Title(), "Viewing Record # 3 of  3"); });
  backend.PushKey(tk::kKeyEsc);
  EXPECT_TRUE(Go());

  for (int key : {static_cast<int>(tk::kKeyEsc), tk::AltKey('c')}) {
    SCOPED_TRACE(key);
    backend.PushText("2");
    backend.PushKey(key);
    // Returning by itself with no key left: no notice waited for one.
    EXPECT_TRUE(Go());
    EXPECT_TRUE(backend.script_done());
    EXPECT_TRUE(toolkit.Windows().empty());
  }
}

// The text stays for the next use, and paging in the view moves only a copy
// of the number.
TEST_F(GoToRecordTest, TextIsKeptBetweenUses) {
  WriteSites(Numbered(5));
  backend.PushText("3.5");
  backend.PushKeys({tk::kKeyEnter, 'N', tk::kKeyEnter});
  EXPECT_TRUE(Go());
  EXPECT_EQ(std::string(view.jump_text.begin(), view.jump_text.end()), "3.5     ");
  std::string title;
  backend.PushKey(tk::kKeyEnter);
  backend.PushAction([&] { title = Title(); });
  backend.PushKey(tk::kKeyEsc);
  EXPECT_TRUE(Go());
  EXPECT_EQ(title, "Viewing Record # 4 of  5");
}

}  // namespace
