// `linkvlt --generate` run as a script runs it: one password and a line
// end on standard output, status 0; a bad option value, status 2 and a
// message on standard error.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/common/temp_dir.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteBytes;

// Runs the real program through the shell and checks what a calling script would see. RunLinkvlt
// builds one command line, collects standard output and the exit status into a Result, and leaves
// standard error in a file that the caller names and can read afterwards. The tests that need a
// setting write LINKVLT.INI in their own TempDir and point XDG_CONFIG_HOME there.
struct Result {
  int status = -1;
  std::string out;
};

// The program with these options (plain words, no quoting needed), its
// standard error sent to `errors`.
Result RunLinkvlt(const std::string& options, const std::string& errors,
                  const std::string& env = "XDG_CONFIG_HOME=/nonexistent") {
  // The assignment in front sets the variable for this command alone. The shell splits the line at
  // spaces, so a path with a space in it would break the command. `2>` empties the file first, so
  // it holds only the latest run's messages.
  const std::string command = env + " " + LV_EXE + " " + options + " 2>" + errors;
  Result r;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  char buffer[4096];
  for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) r.out.append(buffer, got);
  // pclose waits for the command to end, so it comes after the loop has read to end of file.
  const int status = pclose(pipe);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(GenerateE2eTest, PrintsOnePasswordOfTheAskedShape) {
  TempDir dir;
  const std::string errors = dir.File("errors");
  struct Case {
    const char* options;
    size_t length;
    std::string allowed;
  };
  // An empty `allowed` leaves only the printable check. In the last case digits are the one class
  // left, and without the lookalikes 0 and 1 they run from 2 to 9.
  const std::vector<Case> cases = {
      {"--generate", 15, ""},
      {"--generate --length 40 --no-symbols --no-digits --no-upper", 40,
       "abcdefghijklmnopqrstuvwxyz"},
      {"--generate --length=6 --no-lower --no-upper --no-symbols --no-lookalikes", 6, "23456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const Result r = RunLinkvlt(c.options, errors);
    EXPECT_EQ(r.status, 0);
    // Asserted, because back() on empty output is undefined.
    ASSERT_EQ(r.out.size(), c.length + 1) << r.out;
    EXPECT_EQ(r.out.back(), '\n');
    for (const char ch : r.out.substr(0, c.length)) {
      EXPECT_TRUE(ch > ' ' && ch <= '~') << r.out;
      if (!c.allowed.empty()) {
        EXPECT_NE(c.allowed.find(ch), std::string::npos) << r.out;
      }
    }
  }
  EXPECT_NE(RunLinkvlt("--generate", errors).out, RunLinkvlt("--generate", errors).out);
}

TEST(GenerateE2eTest, WordsComeFromTheWordListSetting) {
  TempDir dir;
  WriteBytes(dir.File("words"), "ant\nbee\ncow\n");
  std::filesystem::create_directory(dir.File("linkvlt"));
  WriteBytes(dir.File("linkvlt/LINKVLT.INI"),
             "[General]\r\nWordList=" + dir.File("words") + "\r\n");
  const Result r =
      RunLinkvlt("--generate --words 4", dir.File("errors"), "XDG_CONFIG_HOME=" + dir.path());
  EXPECT_EQ(r.status, 0);
  // Four words of 3 letters, 3 separators and the line end make 16 bytes, so words start at 0, 4,
  // 8 and 12.
  ASSERT_EQ(r.out.size(), 4 * 3 + 3 + 1) << r.out;
  for (size_t at = 0; at < 16; at += 4) {
    const std::string word = r.out.substr(at, 3);
    EXPECT_TRUE(word == "ant" || word == "bee" || word == "cow") << r.out;
  }
}

TEST(GenerateE2eTest, BadValuesExitWithStatus2AndSayWhy) {
  TempDir dir;
  const std::string errors = dir.File("errors");
  // A word list that is not there, whatever the machine has installed.
  std::filesystem::create_directory(dir.File("linkvlt"));
  WriteBytes(dir.File("linkvlt/LINKVLT.INI"), "[General]\r\nWordList=" + dir.File("none") + "\r\n");
  struct Case {
    const char* options;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"--generate --length 0", "--length needs a number from 1 to 1024, not 0"},
      {"--generate --length abc", "--length needs a number"},
      {"--generate --length", "--length needs a number"},
      {"--generate --words 99", "--words needs a number from 1 to 64"},
      {"--generate --no-upper --no-lower --no-digits --no-symbols", "no character class left"},
      {"--generate --length 9 --words 3", "do not go together"},
      {"--length 9", "go with --generate"},
      {"--generate SITES.DAT", "takes no data file"},
      {"--generate --words 3", "needs a word list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const Result r = RunLinkvlt(c.options, errors, "XDG_CONFIG_HOME=" + dir.path());
    EXPECT_EQ(r.status, 2);
    // A script capturing the output must get nothing it could take for a password.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(testing_support::ReadBytes(errors).find(c.message), std::string::npos)
        << testing_support::ReadBytes(errors);
  }
}

}  // namespace
