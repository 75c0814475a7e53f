// The record view's copy and open keys: what reaches the clipboard, what
// the screen says (never the password), the clearing after ClipboardSeconds
// on the virtual clock, and which addresses reach the browser.
#include "view/site_actions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/common/browser_script.h"
#include "support/common/scoped_env.h"
#include "support/common/temp_dir.h"
#include "toolkit/screen/keys.h"
#include "view/record_view.h"
#include "view/view_screen.h"

namespace {

using testing_support::BrowserScript;
using testing_support::ScopedEnv;
using view_testing::ViewScreenTest;

constexpr int kNoticeRow = 17;
// Ticks of the virtual clock (55 ms) in a number of seconds, rounded up.
uint32_t TicksIn(int seconds) { return static_cast<uint32_t>((seconds * 1000 + 54) / 55); }

class SiteActionsTest : public ViewScreenTest {
 protected:
  SiteActionsTest() { env.WithoutClipboardPrograms(); }

  void View(int16_t n = 1) {
    Run([&] { view::ViewRecord(ui, state, view, n); });
  }
  std::string Notice() const {
    const std::string row = Inner(kNoticeRow, 1, 80);
    const size_t first = row.find_first_not_of(' ');
    return first == std::string::npos ? ""
                                      : row.substr(first, row.find_last_not_of(' ') + 1 - first);
  }
  const std::vector<std::string>& Copies() const { return backend.clipboard_writes(); }

  ScopedEnv env;
};

TEST_F(SiteActionsTest, CopyKeysCopyTheFieldAndSayWhenItIsCleared) {
  struct Case {
    int key;
    const char* copied;
    const char* notice;
  };
  const Case cases[] = {
      {'C', "hunter2", "Password copied to the clipboard; cleared in 20 seconds"},
      {'c', "hunter2", "Password copied to the clipboard; cleared in 20 seconds"},
      {'U', "jane doe", "User name copied to the clipboard; cleared in 20 seconds"},
      {'w', "https://caf\xc3\xa9.example/",
       "Address copied to the clipboard; cleared in 20 seconds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<char>(c.key));
    WriteSites({{"Caf\x82", "https://caf\x82.example/", "Food", "jane doe", "hunter2", "x"}});
    const size_t before = Copies().size();
    backend.PushKey(c.key);
    View();
    ASSERT_EQ(Copies().size(), before + 1);
    EXPECT_EQ(Copies().back(), c.copied);
    EXPECT_EQ(Notice(), c.notice);
    EXPECT_FALSE(ScreenHas("hunter2"));
  }
}

// A desktop copy program that logs what it was given: its arguments, then
// its standard input.
class FakeCopyTool {
 public:
  explicit FakeCopyTool(ScopedEnv& env) {
    const std::string script = dir_.File("wl-copy");
    testing_support::WriteBytes(
        script, "#!/bin/sh\n{ printf '%s|' \"$*\"; cat; echo; } >> '" + log_ + "'\n");
    chmod(script.c_str(), 0700);
    env.Set("PATH", (dir_.path() + ":" + std::getenv("PATH")).c_str());
    env.Set("WAYLAND_DISPLAY", "wayland-test");
  }
  // What it was given, once `lines` runs have written it (detached runs).
  std::string Log(size_t lines) const {
    std::string text;
    for (int i = 0; i < 200; ++i) {
      text = testing_support::ReadBytes(log_);
      if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) break;
      usleep(10 * 1000);
    }
    return text;
  }

 private:
  testing_support::TempDir dir_;
  std::string log_ = dir_.File("log");
};

TEST_F(SiteActionsTest, TheClipboardSettingChoosesTheWaysACopyGoes) {
  struct Case {
    const char* setting;
    bool osc52;
    bool tool;
    const char* notice;
  } cases[] = {
      {"", true, true, "Password copied to the clipboard; cleared in 20 seconds"},
      {"Both", true, true, "Password copied to the clipboard; cleared in 20 seconds"},
      {"OSC52", true, false, "Password copied to the clipboard; cleared in 20 seconds"},
      {"tools", false, true, "Password copied to the clipboard; cleared in 20 seconds"},
      {"Off", false, false, "Copying is off (Clipboard=Off)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    ScopedEnv scoped;
    const FakeCopyTool tool(scoped);
    WriteSites({{"Site", "", "", "", "hunter2"}});
    WriteSettings(std::string("[General]\r\nClipboard=") + c.setting + "\r\n");
    const size_t before = Copies().size();
    backend.PushKey('C');
    View();
    EXPECT_EQ(Copies().size(), before + (c.osc52 ? 1 : 0));
    if (c.osc52) {
      EXPECT_EQ(Copies().back(), "hunter2");
    }
    EXPECT_EQ(tool.Log(c.tool ? 1 : 0), c.tool ? "|hunter2\n" : "");
    EXPECT_EQ(Notice(), c.notice);
  }
  // The copy tools alone, and none to start: nothing was copied.
  WriteSettings("[General]\r\nClipboard=Tools\r\n");
  backend.PushKey('C');
  View();
  EXPECT_EQ(Notice(), "Not copied: no copy tool could be started (Clipboard=Tools)");
}

TEST_F(SiteActionsTest, ClearedAfterClipboardSecondsAndSaysSo) {
  WriteSites({{"Site", "", "", "", "pw"}});
  WriteSettings("[General]\r\nClipboardSeconds=3\r\n\r\n");
  std::vector<std::string> just_before;
  std::string notice_before;
  backend.PushKey('C');
  backend.PushPause(TicksIn(3) - 2);
  backend.PushAction([&] {
    just_before = Copies();
    notice_before = Notice();
  });
  backend.PushPause(5);
  View();
  EXPECT_EQ(just_before, (std::vector<std::string>{"pw"}));
  EXPECT_EQ(notice_before, "Password copied to the clipboard; cleared in 3 seconds");
  EXPECT_EQ(Copies(), (std::vector<std::string>{"pw", ""}));
  EXPECT_EQ(Notice(), "The clipboard has been cleared");
}

TEST_F(SiteActionsTest, ANewCopyReplacesTheClearingOfTheLast) {
  WriteSites({{"Site", "addr.example", "", "user", "pw"}});
  WriteSettings("[General]\r\nClipboardSeconds=2\r\n\r\n");
  backend.PushKey('C');
  backend.PushPause(TicksIn(1));
  backend.PushKey('U');  // the password's clearing would come one second from now
  backend.PushPause(TicksIn(2) - 2);
  std::vector<std::string> before_second_clear;
  backend.PushAction([&] { before_second_clear = Copies(); });
  backend.PushPause(10);
  View();
  EXPECT_EQ(before_second_clear, (std::vector<std::string>{"pw", "user"}));
  EXPECT_EQ(Copies(), (std::vector<std::string>{"pw", "user", ""}));
}

TEST_F(SiteActionsTest, ClipboardSecondsSetting) {
  struct Case {
    const char* value;
    int seconds;
  };
  const Case cases[] = {{"", 20},  {"5", 5},    {" 7", 7},  {"0", 0},
                        {"-3", 0}, {"abc", 20}, {"1.6", 2}, {"999999", 86400}};
  for (const Case& c : cases) {
    WriteSettings(std::string("[General]\r\nClipboardSeconds=") + c.value + "\r\n\r\n");
    EXPECT_EQ(view::ClipboardSeconds(state), c.seconds) << c.value;
  }
}

TEST_F(SiteActionsTest, ZeroSecondsNeverClearsAndEmptyFieldsCopyNothing) {
  WriteSites({{"Site", "", "", "", "pw"}});
  WriteSettings("[General]\r\nClipboardSeconds=0\r\n\r\n");
  std::string notice_zero;
  backend.PushKey('C');
  backend.PushAction([&] { notice_zero = Notice(); });
  backend.PushKey('U');
  backend.PushPause(TicksIn(60));
  View();
  EXPECT_EQ(notice_zero,
            "Password copied to the clipboard; it is not cleared (ClipboardSeconds=0)");
  EXPECT_EQ(Copies(), (std::vector<std::string>{"pw"}));
  EXPECT_EQ(Notice(), "This site has no user name to copy");
}

TEST_F(SiteActionsTest, OpenHandsOnlyWebAddressesToTheBrowser) {
  const BrowserScript browser(dir);
  env.Set("BROWSER", browser.path().c_str());
  WriteSites({{"Bad", "javascript:alert(1)"},
              {"Blank", ""},
              {"File", "file:///etc/passwd"},
              {"Good", "www.example.com"},
              {"Mail", "mailto:jane@example.com"}});
  std::vector<std::string> notices;
  const auto notice = [&] {
    backend.PushAction([&] {
      notices.push_back(ScreenHas("Only http, https, ftp and mailto addresses are opened")
                            ? "scheme"
                        : ScreenHas("This site has no address to open") ? "blank"
                                                                        : "none");
    });
  };
  backend.PushKey('O');
  notice();
  backend.PushKeys({tk::kKeyEnter, 'N', 'o'});
  notice();
  backend.PushKeys({tk::kKeyEnter, 'N', 'O'});
  notice();
  backend.PushKeys({tk::kKeyEnter, 'N', 'o'});
  notice();
  backend.PushKeys({'N', 'o'});
  View();
  EXPECT_EQ(notices, (std::vector<std::string>{"scheme", "blank", "scheme", "none"}));
  EXPECT_EQ(browser.Opened(2), "https://www.example.com\nmailto:jane@example.com\n");
  EXPECT_GE(backend.full_repaints(), 2);
}

TEST_F(SiteActionsTest, SaysSoWhenNoBrowserStarts) {
  env.Set("BROWSER", "/no/such/browser:another-missing-browser");
  WriteSites({{"Good", "www.example.com"}});
  bool said = false;
  backend.PushKey('o');
  backend.PushAction([&] { said = ScreenHas("No browser could be started"); });
  View();
  EXPECT_TRUE(said);
}

}  // namespace
