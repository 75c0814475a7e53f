// The real executable in a real terminal (tmux at 80 x 25): start, the main
// screens and keys, and the files it leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/common/temp_dir.h"
#include "support/common/tmux_session.h"

namespace {

using testing_support::CommandReportingStatus;
using testing_support::Exists;
using testing_support::PollUntil;
using testing_support::ReadBytes;
using testing_support::SiteRecordBytes;
using testing_support::TempDir;
using testing_support::TmuxSession;
using testing_support::WaitForExitStatus;
using testing_support::WriteBytes;

class ProgramE2eTest : public ::testing::Test {
 protected:
  bool Start(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {LV_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    if (!tmux.Start({CommandReportingStatus(argv, dir.File("exit-status"))}, dir.path(),
                    {"TERM=xterm-256color"})) {
      return false;
    }
    return tmux.WaitFor("Press ESC or CR to continue.");
  }

  int ExitStatus() { return WaitForExitStatus(dir.File("exit-status")).value_or(-1); }

  TempDir dir;
  TmuxSession tmux;
};

TEST_F(ProgramE2eTest, StartDismissAboutExitAndTheEmptyFileIsGone) {
  ASSERT_TRUE(Start({"NEW.DAT"})) << tmux.Capture();
  EXPECT_TRUE(PollUntil([&] { return Exists(dir.File("NEW.DAT")); }));
  tmux.SendKey("Enter");
  ASSERT_TRUE(tmux.WaitFor("Number of sites: 0")) << tmux.Capture();
  EXPECT_TRUE(tmux.WaitFor("Data File: NEW.DAT"));
  tmux.SendKeys({"x"});
  EXPECT_EQ(ExitStatus(), 0);
  EXPECT_FALSE(Exists(dir.File("NEW.DAT")));
}

TEST_F(ProgramE2eTest, F3OnThePasswordFieldPutsAGeneratedPasswordInTheSite) {
  ASSERT_TRUE(Start({"NEW.DAT"})) << tmux.Capture();
  tmux.SendKeys({"Enter", "a"});
  ASSERT_TRUE(tmux.WaitFor("Site Details")) << tmux.Capture();
  tmux.SendText("gen");
  tmux.SendKeys({"Tab", "Tab", "Tab", "Tab", "F3"});
  ASSERT_TRUE(tmux.WaitFor("Password Generator")) << tmux.Capture();
  EXPECT_TRUE(tmux.WaitFor("Strength:")) << tmux.Capture();
  tmux.SendKeys({"M-y", "M-d"});  // no symbols, no digits
  ASSERT_TRUE(tmux.WaitFor("[ ] Digits")) << tmux.Capture();
  tmux.SendKey("Enter");
  ASSERT_TRUE(tmux.WaitForGone("Password Generator")) << tmux.Capture();
  tmux.SendKey("Enter");  // saves the site
  ASSERT_TRUE(tmux.WaitFor("Number of sites: 1")) << tmux.Capture();
  tmux.SendKey("M-x");
  EXPECT_EQ(ExitStatus(), 0);
  const std::string record = ReadBytes(dir.File("NEW.DAT"));
  ASSERT_EQ(record.size(), 192u);
  const std::string password = record.substr(122, 15);
  for (const char c : password) {
    EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) << password;
  }
}

TEST_F(ProgramE2eTest, ListMarkTwoWithSpaceAndDeleteThem) {
  WriteBytes(dir.File("SITES.DAT"), SiteRecordBytes("alpha", "http://a") +
                                        SiteRecordBytes("beta", "http://b") +
                                        SiteRecordBytes("gamma", "http://c"));
  ASSERT_TRUE(Start({"SITES.DAT"})) << tmux.Capture();
  tmux.SendKeys({"Enter", "l"});
  ASSERT_TRUE(tmux.WaitFor(" 1 alpha")) << tmux.Capture();
  tmux.SendKeys({"Space", "Down", "Down", "Space"});
  ASSERT_TRUE(tmux.WaitFor("* 3 gamma")) << tmux.Capture();
  EXPECT_TRUE(tmux.WaitFor("* 1 alpha"));
  tmux.SendKey("DC");
  tmux.SendKey("Enter");  // confirm
  ASSERT_TRUE(tmux.WaitFor("Number of sites: 1")) << tmux.Capture();
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), SiteRecordBytes("beta", "http://b"));
  tmux.SendKey("Escape");
  ASSERT_TRUE(tmux.WaitForGone("Site List")) << tmux.Capture();
  tmux.SendKey("M-x");
  EXPECT_EQ(ExitStatus(), 0);
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), SiteRecordBytes("beta", "http://b"));
}

TEST_F(ProgramE2eTest, GoToRecordPageMarkRevealAndLeave) {
  WriteBytes(dir.File("SITES.DAT"), SiteRecordBytes("one", "http://1") +
                                        SiteRecordBytes("two", "http://2") +
                                        SiteRecordBytes("three", "http://3"));
  std::string with_password = SiteRecordBytes("four", "http://4");
  with_password.replace(122, 6, "s3cret");
  WriteBytes(dir.File("SITES.DAT"), ReadBytes(dir.File("SITES.DAT")) + with_password);
  ASSERT_TRUE(Start({"SITES.DAT"})) << tmux.Capture();
  tmux.SendKeys({"Enter", "g"});
  tmux.SendText("2");
  tmux.SendKey("Enter");
  ASSERT_TRUE(tmux.WaitFor("Viewing Record # 2 of  4")) << tmux.Capture();
  tmux.SendKeys({"n", "n"});
  ASSERT_TRUE(tmux.WaitFor("Viewing Record # 4 of  4")) << tmux.Capture();
  EXPECT_TRUE(tmux.WaitFor("********"));
  EXPECT_EQ(tmux.Capture().find("s3cret"), std::string::npos);
  tmux.SendKey("m");
  EXPECT_TRUE(tmux.WaitFor("MARKED"));
  tmux.SendKey("r");
  EXPECT_TRUE(tmux.WaitFor("s3cret")) << tmux.Capture();
  tmux.SendKey("Escape");
  ASSERT_TRUE(tmux.WaitForGone("Viewing Record")) << tmux.Capture();
  tmux.SendKey("x");
  EXPECT_EQ(ExitStatus(), 0);
}

}  // namespace
