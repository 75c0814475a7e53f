// The real program on the terminal types people have, in a UTF-8 locale and
// in the C locale: it starts, draws its frames with the characters the
// locale allows, takes keys and exits cleanly. tmux interprets whatever the
// program sends for the type it is told; the capture then shows what a user
// would see (lines from the terminal's line-drawing set appear as their
// VT100 letters: l q k x m j).
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "support/common/temp_dir.h"
#include "support/common/tmux_session.h"

namespace {

using testing_support::CommandReportingStatus;
using testing_support::PollUntil;
using testing_support::ReadBytes;
using testing_support::SiteRecordBytes;
using testing_support::TempDir;
using testing_support::TmuxSession;
using testing_support::WaitForExitStatus;

using testing_support::WriteBytes;

enum class Locale { kUtf8, kC };

struct Look {
  std::vector<std::string> about;  // pieces of the About box's frame
  std::string menu_line;           // a main-menu line between its side frames
  std::string site_name;           // "Café" as the screen shows it
};

Look ExpectedLook(Locale locale) {
  if (locale == Locale::kUtf8) {
    return {{"┌────", "──── About Linkvault ────", "────┐", "│    ", "    │", "└────", "────┘"},
            "│ Add site       │",
            "Café"};
  }
  // No box-drawing characters in ASCII: the terminal's line-drawing set;
  // and é has no form the locale can print.
  return {{"lqqqq", "qqqq About Linkvault qqqq", "qqqqk", "x    ", "    x", "mqqqq", "qqqqj"},
          "x Add site       x",
          "Caf?"};
}

const std::vector<std::string> kMenuItems = {
    "Add site", "List sites", "Find", "Go to record",   "Print",      "Unmark all",
    "Import",   "Export",     "Sort", "Open data file", "Help index", "Exit"};

// For sanitizer builds: libgpm, which ncurses loads to reach the Linux
// console's mouse when TERM is linux (and libgpm2 is installed), keeps a few
// bytes from its open for good. Full stacks let the suppression see that the
// allocation comes from inside ncurses' mousemask; leaks of our own still
// count. Plain builds ignore both settings.
constexpr char kLeakSuppressions[] = "leak:mousemask_sp\n";

// The program under TERM and the locale; the session's own locale settings
// are dropped first so that only the chosen ones count.
std::vector<std::string> ProgramArgv(const std::string& term, Locale locale,
                                     const std::string& data_file,
                                     const std::string& suppressions_file) {
  std::vector<std::string> argv = {"env", "-u", "LC_ALL", "-u", "LC_CTYPE", "-u", "LANG"};
  argv.push_back(locale == Locale::kUtf8 ? "LANG=C.UTF-8" : "LC_ALL=C");
  argv.push_back("TERM=" + term);
  argv.push_back("ASAN_OPTIONS=fast_unwind_on_malloc=0");
  argv.push_back("LSAN_OPTIONS=suppressions=" + suppressions_file);
  argv.push_back(LV_EXE);
  argv.push_back(data_file);
  return argv;
}

using MatrixParam = std::tuple<const char*, Locale>;

class TerminalMatrixTest : public ::testing::TestWithParam<MatrixParam> {};

TEST_P(TerminalMatrixTest, StartsDrawsTakesKeysAndExits) {
  const std::string term = std::get<0>(GetParam());
  const Locale locale = std::get<1>(GetParam());
  const Look look = ExpectedLook(locale);
  TempDir dir;
  WriteBytes(dir.File("SITES.DAT"), SiteRecordBytes("Caf\x82", "http://cafe.example"));
  TmuxSession tmux;
  WriteBytes(dir.File("lsan.supp"), kLeakSuppressions);
  const std::string status_file = dir.File("status");
  ASSERT_TRUE(
      tmux.Start({CommandReportingStatus(
                     ProgramArgv(term, locale, "SITES.DAT", dir.File("lsan.supp")), status_file)},
                 dir.path()))
      << tmux.error();

  ASSERT_TRUE(tmux.WaitFor("Press ESC or CR to continue.")) << tmux.Capture();
  for (const auto& piece : look.about)
    EXPECT_TRUE(tmux.WaitFor(piece)) << piece << "\n" << tmux.Capture();
  tmux.SendKey("Enter");
  ASSERT_TRUE(tmux.WaitFor("Number of sites: 1")) << tmux.Capture();
  EXPECT_TRUE(tmux.WaitFor(look.menu_line)) << tmux.Capture();
  // Every item's text shows, with or without colours to set the hot
  // letters apart.
  const std::string menu = tmux.Capture();
  for (const auto& item : kMenuItems) EXPECT_NE(menu.find(item), std::string::npos) << item;
  EXPECT_NE(menu.find("Data File: SITES.DAT"), std::string::npos) << menu;

  // Arrow keys and Enter: Down to List sites, then a site from the list.
  tmux.SendKeys({"Down", "Enter"});
  ASSERT_TRUE(tmux.WaitFor(" 1 " + look.site_name)) << tmux.Capture();
  tmux.SendKey("Enter");
  ASSERT_TRUE(tmux.WaitFor("Viewing Record # 1 of  1")) << tmux.Capture();
  EXPECT_TRUE(tmux.WaitFor("Name Of Site:    " + look.site_name)) << tmux.Capture();
  tmux.SendKey("Escape");
  ASSERT_TRUE(tmux.WaitForGone("Viewing Record")) << tmux.Capture();
  tmux.SendKey("Escape");
  ASSERT_TRUE(tmux.WaitForGone("Space=Mark")) << tmux.Capture();

  // A menu letter; Ctrl-C and Ctrl-Z are plain keys that change nothing, so
  // the letter after them still reaches a running program.
  for (const std::vector<std::string>& before :
       {std::vector<std::string>{}, std::vector<std::string>{"C-c", "C-z"}}) {
    std::vector<std::string> keys = before;
    keys.push_back("u");
    tmux.SendKeys(keys);
    ASSERT_TRUE(tmux.WaitFor("All records are now unmarked")) << tmux.Capture();
    tmux.SendKey("Enter");
    ASSERT_TRUE(tmux.WaitForGone("All records are now unmarked")) << tmux.Capture();
  }

  tmux.SendKey("x");
  EXPECT_EQ(WaitForExitStatus(status_file), 0) << tmux.Capture();
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), SiteRecordBytes("Caf\x82", "http://cafe.example"));
}

std::string ParamName(const ::testing::TestParamInfo<MatrixParam>& info) {
  std::string name;
  for (const char* c = std::get<0>(info.param); *c != '\0'; ++c)
    name.push_back(std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
  return name + (std::get<1>(info.param) == Locale::kUtf8 ? "_Utf8" : "_CLocale");
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalMatrixTest,
                         ::testing::Combine(::testing::Values("xterm-256color", "screen-256color",
                                                              "tmux-256color", "linux", "vt100"),
                                            ::testing::Values(Locale::kUtf8, Locale::kC)),
                         ParamName);

// Letters typed as UTF-8 are stored as their code page 437 bytes; a
// character code page 437 lacks (the euro sign) is not taken at all, and
// nothing after it is lost. In the C locale the terminal still sends UTF-8,
// which the program decodes itself. A pasted text is taken as text: its
// line end does not save the form.
class TypedTextTest : public ::testing::TestWithParam<Locale> {};

TEST_P(TypedTextTest, AccentedLettersAreStoredAsCp437Bytes) {
  const bool utf8 = GetParam() == Locale::kUtf8;
  TempDir dir;
  TmuxSession tmux;
  WriteBytes(dir.File("lsan.supp"), kLeakSuppressions);
  const std::string status_file = dir.File("status");
  ASSERT_TRUE(tmux.Start({CommandReportingStatus(ProgramArgv("xterm-256color", GetParam(),
                                                             "NEW.DAT", dir.File("lsan.supp")),
                                                 status_file)},
                         dir.path()))
      << tmux.error();
  ASSERT_TRUE(tmux.WaitFor("Press ESC or CR to continue.")) << tmux.Capture();
  tmux.SendKeys({"Enter", "a"});
  ASSERT_TRUE(tmux.WaitFor("Site Details")) << tmux.Capture();
  tmux.SendText("Café ñü€x");
  ASSERT_TRUE(tmux.WaitFor(utf8 ? "Name Of Site:  Café ñüx" : "Name Of Site:  Caf? ??x"))
      << tmux.Capture();
  tmux.SendKey("Tab");
  tmux.Paste("http://é.example\n");
  ASSERT_TRUE(tmux.WaitFor(utf8 ? "http://é.example" : "http://?.example")) << tmux.Capture();
  tmux.SendKey("Enter");
  ASSERT_TRUE(tmux.WaitFor("Number of sites: 1")) << tmux.Capture();
  EXPECT_EQ(ReadBytes(dir.File("NEW.DAT")),
            SiteRecordBytes("Caf\x82 \xA4\x81x", "http://\x82.example"));
  tmux.SendKey("x");
  EXPECT_EQ(WaitForExitStatus(status_file), 0) << tmux.Capture();
}

INSTANTIATE_TEST_SUITE_P(Locales, TypedTextTest, ::testing::Values(Locale::kUtf8, Locale::kC),
                         [](const ::testing::TestParamInfo<Locale>& locale) {
                           return std::string(locale.param == Locale::kUtf8 ? "Utf8" : "CLocale");
                         });

}  // namespace
