// Signals and the control keys that raise them elsewhere, on the real
// executable in tmux. SIGHUP, SIGTERM and SIGQUIT end the program as Exit
// does (terminal given back, data file closed and unlocked, an empty one
// deleted, one with sites untouched) with the exit status 128 + the signal;
// a closed terminal ends it the same way. Ctrl-C, Ctrl-Z and Ctrl-\ are
// ordinary keys: the program goes on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/record_file.h"
#include "support/common/temp_dir.h"
#include "support/common/tmux_session.h"

namespace {

using testing_support::Exists;
using testing_support::PollUntil;
using testing_support::ReadBytes;
using testing_support::SiteRecordBytes;
using testing_support::TempDir;
using testing_support::TmuxSession;
using testing_support::WriteBytes;

const std::string kTable =
    SiteRecordBytes("alpha", "http://a") + SiteRecordBytes("beta", "http://b");

// The pane's mouse reporting modes, one digit each.
constexpr char kMouseFlags[] = "#{mouse_any_flag}#{mouse_standard_flag}#{mouse_button_flag}";

// The fields of /proc/<pid>/stat after the command name, from the state on
// (so [0] is field 3 of proc(5)); empty when there is no such process.
std::vector<std::string> StatFields(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t paren = line.rfind(')');
  std::vector<std::string> fields;
  if (paren == std::string::npos) return fields;
  std::istringstream rest(line.substr(paren + 1));
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

bool IsZombie(pid_t pid) {
  const std::vector<std::string> fields = StatFields(pid);
  return !fields.empty() && fields[0] == "Z";
}

// Gone, or a zombie nobody reaps (a container's first process may not).
bool ProcessEnded(pid_t pid) {
  if (kill(pid, 0) != 0) return errno == ESRCH;
  return IsZombie(pid);
}

// How the pane's program ended: its exit status, or minus the signal that
// killed it. tmux now and then misses the end of its child (its utmp helper
// sets SIGCHLD aside for a moment) and then never learns the status; the
// zombie it leaves still holds it (field 52 of /proc/<pid>/stat).
std::optional<int> EndOf(const TmuxSession& tmux, pid_t pid) {
  std::optional<int> end;
  PollUntil([&] {
    if ((end = tmux.ExitStatus())) return true;
    const std::vector<std::string> fields = StatFields(pid);
    if (fields.size() < 50 || fields[0] != "Z") return false;
    const int status = std::stoi(fields[49]);
    end = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return true;
  });
  return end;
}

// The lock is released when a new opener can take it.
bool Unlocked(const std::string& path) {
  platform::RecordFile probe;
  return probe.Open(path).ok();
}

class SignalsTest : public ::testing::Test {
 protected:
  // Starts on `file` in a tmux of its own (a server of the same socket may
  // still be going away) and waits for the main screen.
  bool Start(const std::string& file) {
    session = std::make_unique<TmuxSession>();
    if (!tmux().Start({LV_EXE, file}, dir.path(), {"TERM=xterm-256color"})) return false;
    if (!tmux().WaitFor("Press ESC or CR to continue.")) return false;
    tmux().SendKey("Enter");
    if (!tmux().WaitFor("Number of sites:")) return false;
    pid = static_cast<pid_t>(std::stol(tmux().Query("#{pane_pid}")));
    return pid > 0;
  }
  TmuxSession& tmux() { return *session; }

  TempDir dir;
  std::unique_ptr<TmuxSession> session;
  pid_t pid = 0;
};

TEST_F(SignalsTest, EachStopSignalEndsTheProgramInOrder) {
  struct Case {
    int signal;
    const char* name;
    bool with_sites;
    bool in_entry_form;  // typing in the site entry form when it comes
  } cases[] = {
      {SIGHUP, "SIGHUP", true, false},    {SIGTERM, "SIGTERM", true, false},
      {SIGQUIT, "SIGQUIT", true, false},  {SIGHUP, "SIGHUP", false, false},
      {SIGTERM, "SIGTERM", false, false}, {SIGQUIT, "SIGQUIT", false, false},
      {SIGTERM, "SIGTERM", true, true},   {SIGHUP, "SIGHUP", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.with_sites ? ", with sites" : ", empty") +
                 (c.in_entry_form ? ", in the entry form" : ", at the main menu"));
    const std::string file = dir.File("SITES.DAT");
    if (c.with_sites) WriteBytes(file, kTable);
    ASSERT_TRUE(Start("SITES.DAT")) << tmux().error() << tmux().Capture();
    // The terminal is in the program's modes, so that their reset is seen.
    ASSERT_EQ(tmux().Query("#{alternate_on}"), "1");
    ASSERT_NE(tmux().Query(kMouseFlags), "000");
    if (c.in_entry_form) {
      tmux().SendKey("a");
      ASSERT_TRUE(tmux().WaitFor("Site Details")) << tmux().Capture();
      tmux().SendText("typed but never saved");
      ASSERT_TRUE(tmux().WaitFor("typed but never saved")) << tmux().Capture();
    }

    ASSERT_EQ(kill(pid, c.signal), 0);
    ASSERT_TRUE(tmux().WaitForExit()) << tmux().Capture();
    EXPECT_EQ(EndOf(tmux(), pid), 128 + c.signal) << "the signal itself ended it, not in order";
    EXPECT_EQ(tmux().Query("#{alternate_on}"), "0") << "the terminal's own screen is back";
    EXPECT_EQ(tmux().Query(kMouseFlags), "000") << "mouse reporting is off";
    if (c.with_sites) {
      EXPECT_EQ(ReadBytes(file), kTable);
      EXPECT_TRUE(Unlocked(file));
    } else {
      EXPECT_FALSE(Exists(file)) << "an empty table leaves no file, as at Exit";
    }
    EXPECT_FALSE(Exists(dir.File("linkvlt.$$$")));
    tmux().Kill();
    if (Exists(file)) {
      ASSERT_EQ(unlink(file.c_str()), 0);
    }
  }
}

// Closing the terminal under the program: tmux goes away with its pane, the
// program gets its hang-up, and ends as above. Its status is no one's to
// read any more; the files tell.
TEST_F(SignalsTest, AClosedTerminalEndsTheProgramInOrder) {
  for (const bool with_sites : {true, false}) {
    SCOPED_TRACE(with_sites ? "with sites" : "empty");
    const std::string file = dir.File("SITES.DAT");
    if (with_sites) WriteBytes(file, kTable);
    ASSERT_TRUE(Start("SITES.DAT")) << tmux().error() << tmux().Capture();
    tmux().Kill();
    ASSERT_TRUE(PollUntil([&] { return ProcessEnded(pid); })) << "still running after a hang-up";
    if (with_sites) {
      EXPECT_EQ(ReadBytes(file), kTable);
      EXPECT_TRUE(Unlocked(file));
    } else {
      EXPECT_FALSE(Exists(file));
    }
    if (Exists(file)) {
      ASSERT_EQ(unlink(file.c_str()), 0);
    }
  }
}

// In raw mode the keys that would raise SIGINT, SIGTSTP and SIGQUIT reach
// the program as keys, which it ignores; it keeps running and answering.
TEST_F(SignalsTest, ControlKeysAreOrdinaryKeys) {
  WriteBytes(dir.File("SITES.DAT"), kTable);
  ASSERT_TRUE(Start("SITES.DAT")) << tmux().error() << tmux().Capture();
  for (const char* key : {"C-c", "C-z", "C-\\"}) {
    SCOPED_TRACE(key);
    tmux().SendKey(key);
    tmux().SendKey("a");  // still answering: the entry form opens
    ASSERT_TRUE(tmux().WaitFor("Site Details")) << tmux().Capture();
    EXPECT_EQ(tmux().Query("#{pane_dead}"), "0");
    EXPECT_FALSE(ProcessEnded(pid));
    tmux().SendKey(key);  // in a form too
    tmux().SendKey("Escape");
    ASSERT_TRUE(tmux().WaitForGone("Site Details")) << tmux().Capture();
  }
  tmux().SendKey("x");
  ASSERT_TRUE(tmux().WaitForExit());
  EXPECT_EQ(EndOf(tmux(), pid), 0);
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), kTable);
}

}  // namespace
