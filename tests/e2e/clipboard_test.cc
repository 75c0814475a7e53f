// Copy and open on the installed program in tmux: the copied text read back
// from tmux's paste buffer (tmux takes OSC 52 with set-clipboard on), its
// clearing after ClipboardSeconds and at exit, and O handing the address to
// $BROWSER, or refusing it.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/scenario_support.h"
#include "support/common/browser_script.h"

namespace scenarios {
namespace {

using testing_support::BrowserScript;

// Café, in code page 437 in the data file.
const Site kCafe{"caf\x82", "http://caf\x82.example", "food", "anna", "pw-caf\x82", ""};
const Site kScript{"script", "javascript:alert(1)", "", "bert", "pw-script", ""};

class ClipboardTest : public ScenarioTest {
 protected:
  // Starts the program with ClipboardSeconds in the user's own settings
  // file, no desktop clipboard programs and the stand-in browser; tmux
  // takes the program's OSC 52 into a paste buffer.
  ::testing::AssertionResult StartWith(int clipboard_seconds) {
    WriteBytes(File("SITES.DAT"), Table({kCafe, kScript}));
    std::filesystem::create_directories(UserConfig("linkvlt"));
    WriteBytes(UserConfig("linkvlt/LINKVLT.INI"),
               CrLf({"[General]", "ClipboardSeconds=" + std::to_string(clipboard_seconds)}));
    ::testing::AssertionResult started =
        Start("SITES.DAT", {"DISPLAY=", "WAYLAND_DISPLAY=", "BROWSER=" + browser_.path()});
    if (!started) return started;
    if (!tmux.Command({"set", "-s", "set-clipboard", "on"})) {
      return ::testing::AssertionFailure() << "tmux does not take set-clipboard";
    }
    return ::testing::AssertionSuccess();
  }

  // Polls until tmux's newest paste buffer holds `text`, or (Lost) no
  // longer does.
  ::testing::AssertionResult BufferHolds(const std::string& text) {
    std::optional<std::string> buffer;
    if (testing_support::PollUntil([&] {
          buffer = tmux.Command({"show-buffer"});
          return buffer == text;
        })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the paste buffer holds " << (buffer ? "\"" + *buffer + "\"" : "nothing")
           << ", not \"" << text << "\"";
  }
  ::testing::AssertionResult BufferLost(const std::string& text) {
    if (testing_support::PollUntil([&] { return tmux.Command({"show-buffer"}) != text; })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the paste buffer still holds \"" << text << "\"";
  }

  testing_support::TempDir scratch_;
  BrowserScript browser_{scratch_};
};

TEST_F(ClipboardTest, CopiesReachTmuxAsUtf8AndAreClearedAfterClipboardSeconds) {
  ASSERT_TRUE(StartWith(2));
  Press("l");
  ASSERT_TRUE(Shows("Site List"));
  Press("C");
  ASSERT_TRUE(Shows("Password copied to the clipboard; cleared in 2 seconds"));
  EXPECT_EQ(tmux.Capture().find("pw-caf"), std::string::npos) << tmux.Capture();
  EXPECT_TRUE(BufferHolds("pw-caf\u00e9"));
  ASSERT_TRUE(Shows("The clipboard has been cleared"));
  EXPECT_TRUE(BufferLost("pw-caf\u00e9"));

  // The record view's keys, the same way.
  Press("Enter");
  ASSERT_TRUE(Shows("Viewing Record # 1"));
  Press("W");
  ASSERT_TRUE(Shows("Address copied to the clipboard"));
  EXPECT_TRUE(BufferHolds("http://caf\u00e9.example"));
  Press("U");
  EXPECT_TRUE(BufferHolds("anna"));
  ASSERT_TRUE(Shows("The clipboard has been cleared"));
  EXPECT_TRUE(BufferLost("anna"));
}

TEST_F(ClipboardTest, LeavingTheProgramClearsWhatIsStillThere) {
  ASSERT_TRUE(StartWith(60));
  Press("l");
  ASSERT_TRUE(Shows("Site List"));
  Press("Down");
  Press("C");
  ASSERT_TRUE(Shows("cleared in 60 seconds"));
  ASSERT_TRUE(BufferHolds("pw-script"));
  Press("Escape");
  Press("M-x");
  ASSERT_EQ(ExitStatus(), std::optional<int>(0));
  EXPECT_TRUE(BufferLost("pw-script"));
}

TEST_F(ClipboardTest, OpenHandsWebAddressesToTheBrowserAndRefusesOthers) {
  ASSERT_TRUE(StartWith(20));
  Press("l");
  ASSERT_TRUE(Shows("Site List"));
  Press("o");
  EXPECT_EQ(browser_.Opened(1), "http://caf\u00e9.example\n");
  // The list is back, whole.
  EXPECT_TRUE(Shows("Enter=View"));
  Press("Down");
  Press("o");
  ASSERT_TRUE(Shows("Only http, https, ftp and mailto addresses are opened"));
  Press("Enter");
  ASSERT_TRUE(Hides("Only http, https"));
  EXPECT_EQ(browser_.Opened(1), "http://caf\u00e9.example\n");  // nothing more
}

}  // namespace
}  // namespace scenarios
