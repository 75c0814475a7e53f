// The curses back-end on a real terminal (tmux at 80 x 25), through the
// terminal demo: what it draws, which keys it delivers, how it copes with
// resizes, and that every way out gives the terminal back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/common/temp_dir.h"
#include "support/common/tmux_session.h"

namespace testing_support {
namespace {

const std::string kDemo = LV_TERMINAL_DEMO;
const std::string kStatusLine = "demo exit status ";

// The demo under a shell that reports its exit status and then waits, so
// that the pane can still be looked at after the demo let go of it.
std::string DemoCommand(const std::string& before, const std::string& after) {
  return before + ShellQuote(kDemo) + " " + after + "; echo \"" + kStatusLine + "$?\"; read line";
}

// Columns counted in characters, for a line captured as UTF-8.
int DisplayColumn(const std::string& line, size_t byte_offset) {
  int col = 0;
  for (size_t i = 0; i < byte_offset && i < line.size(); ++i)
    if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++col;
  return col;
}

// The background colour of every cell of a capture with styles, as its SGR
// code (40..47, 100..107; 49 is the terminal's own). tmux writes only the
// changes, carried from row to row.
std::vector<std::vector<int>> Backgrounds(const std::vector<std::string>& styled) {
  std::vector<std::vector<int>> rows;
  int background = 49;
  for (const std::string& line : styled) {
    std::vector<int>& row = rows.emplace_back();
    for (size_t i = 0; i < line.size(); ++i) {
      const auto byte = static_cast<unsigned char>(line[i]);
      if (byte == 0x1B && i + 1 < line.size() && line[i + 1] == '[') {
        const size_t end = line.find('m', i);
        if (end == std::string::npos) break;
        std::istringstream params(line.substr(i + 2, end - i - 2));
        for (std::string param; std::getline(params, param, ';');) {
          const int code = param.empty() ? 0 : std::stoi(param);
          if (code == 0) background = 49;
          if ((code >= 40 && code <= 49) || (code >= 100 && code <= 107)) background = code;
        }
        i = end;
      } else if ((byte & 0xC0) != 0x80) {
        row.push_back(background);
      }
    }
  }
  return rows;
}

// Whether a process has ended. One whose parent died first may stay a
// zombie until init gets round to it, which is ended too.
bool ProcessEnded(pid_t pid) {
  const std::string stat = ReadBytes("/proc/" + std::to_string(pid) + "/stat");
  if (stat.empty()) return true;
  const size_t end_of_name = stat.rfind(')');
  return end_of_name != std::string::npos && stat.compare(end_of_name, 4, ") Z ") == 0;
}

class TerminalTest : public ::testing::Test {
 protected:
  void StartDemo(const std::vector<std::string>& env = {}) {
    ASSERT_TRUE(tmux_.Start({DemoCommand("", ShellQuote(exit_file_))}, dir_.path(), env))
        << tmux_.error();
    ASSERT_TRUE(tmux_.WaitFor("Last: none (#0)")) << tmux_.Capture();
  }

  // The demo's process id, from the line it writes once it is running.
  pid_t DemoPid() const {
    const std::string text = ReadBytes(exit_file_);
    const std::string prefix = "running ";
    if (text.rfind(prefix, 0) != 0) return 0;
    return static_cast<pid_t>(std::stol(text.substr(prefix.size())));
  }

  std::string HowItEnded() const { return ReadBytes(exit_file_); }

  void LeaveFromTheNotice(const std::string& way_out) {
    StartDemo();
    tmux_.Resize(20, 60);
    ASSERT_TRUE(tmux_.WaitFor("Linkvault needs an 80 x 25 terminal")) << tmux_.Capture();
    tmux_.SendKeys({"q", "Escape", "Enter", way_out});
    ASSERT_TRUE(tmux_.WaitFor(kStatusLine + "3")) << tmux_.Capture();
    EXPECT_EQ(HowItEnded(), "session ended\n");
    EXPECT_EQ(tmux_.Query("#{alternate_on}"), "0");
  }

  TempDir dir_;
  std::string exit_file_ = dir_.File("exit.txt");
  TmuxSession tmux_;
};

TEST_F(TerminalTest, DrawsTheScreenModelWithBoxDrawingAndAccents) {
  StartDemo();
  const std::string screen = tmux_.Capture();
  for (const char* text :
       {"╔═════", "═ Keys ═", "═════╗", "║  Text: café", "╚═════", "═════╝", " Terminal demo"}) {
    EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
  }
  const auto lines = tmux_.CaptureLines();
  ASSERT_EQ(lines.size(), 25u);
  // The last cell of the last row is drawn too.
  EXPECT_EQ(lines[24].size(), 80u) << lines[24];
  EXPECT_EQ(lines[24].substr(77), "END");

  // The program has the whole terminal while it runs.
  EXPECT_EQ(tmux_.Query("#{alternate_on}"), "1");
  EXPECT_EQ(tmux_.Query("#{mouse_any_flag}"), "1");
  // The cursor stands where the demo put it: after the name of the last key.
  int row = -1;
  int col = -1;
  for (size_t r = 0; r < lines.size(); ++r) {
    const size_t at = lines[r].find("Last: none");
    if (at == std::string::npos) continue;
    row = static_cast<int>(r);
    col = DisplayColumn(lines[r], at) + static_cast<int>(std::string("Last: none").size());
  }
  EXPECT_EQ(tmux_.Query("#{cursor_flag}"), "1");
  EXPECT_EQ(tmux_.Query("#{cursor_y},#{cursor_x}"),
            std::to_string(row) + "," + std::to_string(col));
}

TEST_F(TerminalTest, DeliversKeysByName) {
  struct Input {
    bool literal;  // sent as typed characters rather than a tmux key name
    std::string send;
    std::string shown;
  };
  const std::vector<Input> inputs = {
      {false, "F1", "F1"},
      {false, "M-x", "Alt-X"},
      {true, "é", "é (0x82)"},
      {false, "Escape", "Esc"},
      {true, "\x1b[[B", "F2"},    // the Linux console's F2
      {true, "\x1b[1;2R", "F3"},  // Shift+F3: the modifier is dropped
      {true, "\x1b[99~k", "k"},   // an unknown sequence vanishes whole
      {false, "BTab", "Shift-Tab"},
      {false, "PPage", "PgUp"},
      {false, "NPage", "PgDn"},
      {false, "Home", "Home"},
      {false, "End", "End"},
      {false, "IC", "Ins"},
      {false, "DC", "Del"},
      {false, "Up", "Up"},
      {false, "Left", "Left"},
      {false, "F12", "F12"},
      {false, "C-c", "Ctrl-C"},  // raw mode: no signal
      {false, "C-z", "Ctrl-Z"},
      {false, "Enter", "Enter"},
      {false, "BSpace", "Backspace"},
      {false, "Tab", "Tab"},
      {false, "M-1", "Alt-1"},
      {true, "\x1b[M +&", "Click 5,10"},  // a left press, as the terminal reports it
      {true, "\x1b[M#+&a", "a"},          // its release is no event; the "a" is
  };
  StartDemo();
  int count = 0;
  for (const auto& input : inputs) {
    if (input.literal) {
      tmux_.SendText(input.send);
    } else {
      tmux_.SendKey(input.send);
    }
    ++count;
    const std::string expected = "Last: " + input.shown + " (#" + std::to_string(count) + ")";
    ASSERT_TRUE(tmux_.WaitFor(expected)) << "after " << input.send << "\n" << tmux_.Capture();
  }
}

TEST_F(TerminalTest, QuitGivesTheTerminalBack) {
  StartDemo();
  tmux_.SendKey("q");
  ASSERT_TRUE(tmux_.WaitFor(kStatusLine + "0")) << tmux_.Capture();
  EXPECT_EQ(HowItEnded(), "q\n");
  const std::string screen = tmux_.Capture();
  EXPECT_EQ(screen.find("Keys"), std::string::npos) << screen;
  EXPECT_EQ(tmux_.Query("#{alternate_on}"), "0");
  EXPECT_EQ(tmux_.Query("#{mouse_any_flag}"), "0");
  EXPECT_EQ(tmux_.Query("#{cursor_flag}"), "1");
  // The shell reads lines again: echo is back on.
  tmux_.SendText("typed-after-exit");
  EXPECT_TRUE(tmux_.WaitFor("typed-after-exit")) << tmux_.Capture();
}

TEST_F(TerminalTest, TerminationSignalEndsTheSessionAndRestores) {
  StartDemo();
  const pid_t pid = DemoPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ASSERT_TRUE(tmux_.WaitFor(kStatusLine + "3")) << tmux_.Capture();
  EXPECT_EQ(HowItEnded(), "session ended\n");
  EXPECT_EQ(tmux_.Query("#{alternate_on}"), "0");
  EXPECT_EQ(tmux_.Query("#{mouse_any_flag}"), "0");
}

TEST_F(TerminalTest, HangUpEndsTheSession) {
  StartDemo();
  const pid_t pid = DemoPid();
  ASSERT_GT(pid, 0);
  tmux_.Kill();  // the terminal goes away under the program
  EXPECT_TRUE(PollUntil([&] { return HowItEnded() == "session ended\n"; })) << HowItEnded();
  EXPECT_TRUE(PollUntil([&] { return ProcessEnded(pid); }));
}

TEST_F(TerminalTest, ResizeRedrawsAndASmallTerminalGetsANotice) {
  StartDemo();
  tmux_.Resize(20, 60);
  ASSERT_TRUE(tmux_.WaitFor("Linkvault needs an 80 x 25 terminal")) << tmux_.Capture();
  EXPECT_EQ(tmux_.Capture().find("Keys"), std::string::npos);

  tmux_.Resize(25, 80);
  // Shrinking was no event for the program; growing back is one.
  ASSERT_TRUE(tmux_.WaitFor("Last: Resize (#1)")) << tmux_.Capture();
  const std::string screen = tmux_.Capture();
  EXPECT_EQ(screen.find("needs an 80 x 25"), std::string::npos) << screen;
  EXPECT_NE(screen.find("═ Keys ═"), std::string::npos) << screen;
  EXPECT_NE(screen.find("║  Text: café"), std::string::npos) << screen;
}

// Only Alt-X and Ctrl-C get past the notice, and they end the session as
// a closed terminal does; other keys wait for a terminal large enough.
TEST_F(TerminalTest, AltXLeavesFromTheTooSmallNotice) { LeaveFromTheNotice("M-x"); }
TEST_F(TerminalTest, CtrlCLeavesFromTheTooSmallNotice) { LeaveFromTheNotice("C-c"); }

// In a larger terminal the screen stands in the middle, the desktop's
// colour around it, and clicks are read in screen cells.
TEST_F(TerminalTest, ALargerTerminalCentresTheScreen) {
  StartDemo({"TERM=xterm-256color"});
  tmux_.Resize(31, 100);
  ASSERT_TRUE(tmux_.WaitFor("Last: Resize (#1)")) << tmux_.Capture();
  const auto lines = tmux_.CaptureLines();
  ASSERT_EQ(lines.size(), 31u);
  constexpr int kTop = 3, kLeft = 10;
  EXPECT_EQ(lines[kTop], std::string(kLeft + 1, ' ') + "Terminal demo") << tmux_.Capture();
  EXPECT_EQ(lines[kTop + 24].substr(0, kLeft + 8), std::string(kLeft + 1, ' ') + "q quits");
  EXPECT_EQ(DisplayColumn(lines[kTop + 24], lines[kTop + 24].size()), kLeft + 80);
  for (int r = 0; r < kTop; ++r) EXPECT_EQ(lines[r], "") << r;
  for (int r = kTop + 25; r < 31; ++r) EXPECT_EQ(lines[r], "") << r;

  // Every cell around the screen is blue (the demo's desktop colour), all
  // the way to the terminal's edges.
  const auto backgrounds = Backgrounds(tmux_.CaptureStyledLines());
  ASSERT_EQ(backgrounds.size(), 31u);
  for (int r = 0; r < 31; ++r) {
    ASSERT_EQ(backgrounds[r].size(), 100u) << r;
    for (int c = 0; c < 100; ++c) {
      const bool on_screen = r >= kTop && r < kTop + 25 && c >= kLeft && c < kLeft + 80;
      if (!on_screen) {
        EXPECT_EQ(backgrounds[r][c], 44) << r << "," << c;
      }
    }
  }
  EXPECT_EQ(backgrounds[kTop][kLeft], 47) << "the demo's title bar";

  // A click on the terminal's cell 3 + 5, 10 + 20 is screen cell 5, 20;
  // one beside the screen is nobody's.
  tmux_.SendText("\x1b[<0;5;2M\x1b[<0;5;2m");
  tmux_.SendText("\x1b[<0;31;9M\x1b[<0;31;9m");
  ASSERT_TRUE(tmux_.WaitFor("Last: Click 5,20 (#2)")) << tmux_.Capture();
}

// Without UTF-8 the lines come out of the terminal's line-drawing set (tmux
// captures those as their VT100 letters) and other glyphs as '?'.
TEST_F(TerminalTest, FallsBackWithoutUtf8) {
  StartDemo({"LC_ALL=C"});
  const std::string screen = tmux_.Capture();
  EXPECT_NE(screen.find("lqqqqq"), std::string::npos) << screen;
  EXPECT_NE(screen.find("q Keys q"), std::string::npos) << screen;
  EXPECT_NE(screen.find("x  Text: caf?"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("é"), std::string::npos) << screen;
}

// Cells a captured line takes: the two CJK characters of the demo take two,
// the combining tilde none.
int CellsOfLine(const std::string& line) {
  const auto at = [&](size_t i, std::string_view what) {
    return line.compare(i, what.size(), what) == 0;
  };
  int cells = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80 || at(i, "\u0303")) continue;
    cells += at(i, "\u4E2D") || at(i, "\u6587") ? 2 : 1;
  }
  return cells;
}

// Wide characters take their two cells and a combining mark stays on its
// letter, so the box's right edge stays in its column; a typed character
// CP437 lacks arrives whole. Without UTF-8 each such character is a '?'
// in its cells.
class WideCharacterTest : public TerminalTest {
 protected:
  void Check(const std::vector<std::string>& env, const std::string& wide_row,
             const std::string& typed) {
    StartDemo(env);
    tmux_.SendText("w");
    ASSERT_TRUE(tmux_.WaitFor("Last: w (#1)")) << tmux_.Capture();
    // The row above the wide one ends at the box's right edge too.
    const std::vector<std::string> lines = tmux_.CaptureLines();
    bool found = false;
    for (size_t r = 1; r < lines.size(); ++r) {
      if (lines[r].find(wide_row) == std::string::npos) continue;
      found = true;
      EXPECT_EQ(CellsOfLine(lines[r]), CellsOfLine(lines[r - 1])) << lines[r];
      EXPECT_NE(lines[r - 1].find("Text: caf"), std::string::npos) << lines[r - 1];
    }
    EXPECT_TRUE(found) << tmux_.Capture();
    tmux_.SendText("\u4E2D");
    ASSERT_TRUE(tmux_.WaitFor("Last: U+4E2D (#2)")) << tmux_.Capture();
    EXPECT_NE(tmux_.Capture().find(typed), std::string::npos) << tmux_.Capture();
  }
};

TEST_F(WideCharacterTest, Utf8LocaleShowsThem) {
  Check({}, "\u2551  Wide: \u4E2D\u6587 q\u0303|", "Typed: \u4E2D|");
}

TEST_F(WideCharacterTest, CLocaleShowsQuestionMarksInTheirCells) {
  Check({"LC_ALL=C"}, "x  Wide: ? ?  q|", "Typed: ? |");
}

TEST(TerminalRefusalTest, NotATerminalIsAOneLineErrorAndStatus2) {
  const struct {
    const char* what;
    std::string before;  // shell words before the program
    std::string after;   // and after it
    std::string message;
  } cases[] = {
      {"stdout is a file", "", "> out.txt", "standard output is not a terminal"},
      {"stdin is not a terminal", "", "< /dev/null", "standard input is not a terminal"},
      {"TERM unset", "env -u TERM ", "", "TERM is not set"},
      {"TERM unknown", "TERM=lv-no-such-terminal ", "",
       "unknown terminal type \"lv-no-such-terminal\" (TERM)"},
      {"no cursor addressing", "TERM=dumb ", "",
       "terminal type \"dumb\" cannot position the cursor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    TmuxSession tmux;
    ASSERT_TRUE(tmux.Start({DemoCommand(c.before, c.after + " 2> err.txt")}, dir.path()))
        << tmux.error();
    ASSERT_TRUE(tmux.WaitFor(kStatusLine)) << tmux.Capture();
    EXPECT_NE(tmux.Capture().find(kStatusLine + "2"), std::string::npos) << tmux.Capture();
    EXPECT_EQ(ReadBytes(dir.File("err.txt")), "terminal_demo: " + c.message + "\n");
    // Nothing was drawn: no escape sequence went anywhere.
    EXPECT_EQ(ReadBytes(dir.File("out.txt")), "");
  }
}

}  // namespace
}  // namespace testing_support
