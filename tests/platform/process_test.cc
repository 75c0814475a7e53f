// Starting programs without a shell: their input, their arguments as given,
// the failures that are reported, and what they do not inherit. The desktop
// clipboard programs are fakes on PATH that record what they were given.
#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/clipboard_helper.h"
#include "support/common/scoped_path.h"
#include "support/common/temp_dir.h"

namespace platform {
namespace {

using testing_support::Exists;
using testing_support::ReadBytes;
using testing_support::ScopedPath;
using testing_support::TempDir;
using testing_support::WriteBytes;

class ProcessTest : public testing::Test {
 protected:
  // A script on PATH that writes its arguments, one a line, then its input
  // to `name`.log, and renames that to `name`.done when it is complete.
  void FakeProgram(const std::string& name) {
    const std::string log = dir_.File(name + ".log");
    WriteBytes(dir_.File("bin/" + name),
               "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log +
                   "'\ncat >> '" + log + "'\nmv '" + log + "' '" + dir_.File(name + ".done") +
                   "'\n");
    chmod(dir_.File("bin/" + name).c_str(), 0755);
  }
  // What the fake program recorded, once it has finished ("" after 5 s).
  std::string Recorded(const std::string& name) {
    const std::string done = dir_.File(name + ".done");
    for (int i = 0; i < 500 && !Exists(done); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return Exists(done) ? ReadBytes(done) : "";
  }

  TempDir dir_;
  // Only the fakes and the tools they and the tests run.
  ScopedPath path_{dir_.File("bin"), {"cat", "mv", "ls", "printf", "false", "sleep"}};
};

TEST_F(ProcessTest, StartsWithArgumentsAsGivenAndTheInputOnStdin) {
  FakeProgram("fake");
  // Shell syntax in an argument stays text: no shell reads it.
  ASSERT_TRUE(StartDetached({"fake", "a b", "$(touch pwned);x", "*"}, "secret\n").ok());
  EXPECT_EQ(Recorded("fake"), "a b\n$(touch pwned);x\n*\nsecret\n");
  EXPECT_FALSE(Exists("pwned"));
  EXPECT_FALSE(Exists(dir_.File("pwned")));
}

TEST_F(ProcessTest, ReportsProgramsThatCannotStart) {
  WriteBytes(dir_.File("bin/not-executable"), "#!/bin/sh\n");
  EXPECT_FALSE(StartDetached({"no-such-program-here"}).ok());
  EXPECT_FALSE(StartDetached({"not-executable"}).ok());
  EXPECT_FALSE(StartDetached({}).ok());
  EXPECT_FALSE(StartDetached({"cat"}, std::string(kMaxDetachedInput + 1, 'x')).ok());
}

TEST_F(ProcessTest, OurOpenFilesAreNotPassedOn) {
  const std::string held = dir_.File("held");
  WriteBytes(held, "x");
  const int fd = ::open(held.c_str(), O_RDONLY);  // deliberately inheritable
  ASSERT_GE(fd, 3);
  WriteBytes(dir_.File("bin/fds"), "#!/bin/sh\nls /proc/$$/fd > '" + dir_.File("fds.tmp") +
                                       "'\nmv '" + dir_.File("fds.tmp") + "' '" +
                                       dir_.File("fds.done") + "'\n");
  chmod(dir_.File("bin/fds").c_str(), 0755);
  ASSERT_TRUE(StartDetached({"fds"}).ok());
  const std::string fds = Recorded("fds");
  ::close(fd);
  ASSERT_FALSE(fds.empty());
  // 0, 1, 2 and the one ls itself opens to list the folder.
  EXPECT_EQ(fds.find("\n" + std::to_string(fd) + "\n"), std::string::npos) << fds;
}

TEST_F(ProcessTest, RunForOutputGivesTheOutputOfASuccess) {
  EXPECT_EQ(RunForOutput({"printf", "%s-%s", "a", "b"}, 5000), "a-b");
  EXPECT_EQ(RunForOutput({"false"}, 5000), std::nullopt);
  EXPECT_EQ(RunForOutput({"no-such-program-here"}, 5000), std::nullopt);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunForOutput({"sleep", "30"}, 100), std::nullopt);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(ProcessTest, ClipboardProgramsFollowTheDisplayVariables) {
  for (const char* name : {"wl-copy", "xclip", "xsel"}) FakeProgram(name);
  struct Case {
    const char* what;
    ClipboardEnvironment env;
    ClipboardProgram expected;
    const char* program;
    const char* recorded;
  };
  const Case cases[] = {
      {"Wayland", {true, false, false}, ClipboardProgram::kWlCopy, "wl-copy", "pw"},
      {"X11",
       {false, true, false},
       ClipboardProgram::kXclip,
       "xclip",
       "-selection\nclipboard\n-in\npw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CopyWithProgram(c.env, "pw"), c.expected);
    EXPECT_EQ(Recorded(c.program), c.recorded);
    std::filesystem::remove(dir_.File(std::string(c.program) + ".done"));
  }
  EXPECT_EQ(CopyWithProgram({false, false, true}, "pw"), ClipboardProgram::kNone);

  ClearWithProgram(ClipboardProgram::kWlCopy);
  EXPECT_EQ(Recorded("wl-copy"), "--clear\n");
  // Without xclip, xsel takes the copy.
  std::filesystem::remove(dir_.File("bin/xclip"));
  EXPECT_EQ(CopyWithProgram({false, true, false}, "pw"), ClipboardProgram::kXsel);
  EXPECT_EQ(Recorded("xsel"), "--clipboard\n--input\npw");
}

}  // namespace
}  // namespace platform
