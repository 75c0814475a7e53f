// The real executable in tmux under faults that come from outside it:
// system calls failed by strace (-e inject=) on the files it writes, stale
// work files planted as links, and a file system filled to the last block.
// Whatever fails, the data file and the file being replaced keep their old
// contents, no work file stays behind, and the "Error" window says what and
// why; what succeeds is not reported as failed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

constexpr char kWorkFile[] = "linkvlt.$$$";
constexpr char kOldOutput[] = "the output as it was\r\n";
const std::string kUnsorted =
    SiteRecordBytes("bravo", "http://b") + SiteRecordBytes("alpha", "http://a");
const std::string kSorted =
    SiteRecordBytes("alpha", "http://a") + SiteRecordBytes("bravo", "http://b");

bool Runs(const std::string& command) { return std::system(command.c_str()) == 0; }

ino_t Inode(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class OutsideFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(dir.File("SITES.DAT"), kUnsorted);
    WriteBytes(dir.File("OUT.TXT"), kOldOutput);
  }

  // The program on SITES.DAT, run by `wrapper` (strace, unshare) when given,
  // up to its About box.
  bool Start(const std::vector<std::string>& wrapper,
             const std::vector<std::string>& more_env = {}) {
    std::remove(dir.File("exit-status").c_str());
    std::vector<std::string> argv = wrapper;
    argv.push_back(LV_EXE);
    argv.push_back("SITES.DAT");
    // LeakSanitizer stops the program's threads with ptrace at exit, which a
    // tracer already holds: in a sanitizer build it would fail every run.
    std::vector<std::string> env = {"TERM=xterm-256color"};
    if (!wrapper.empty()) env.push_back("ASAN_OPTIONS=detect_leaks=0");
    env.insert(env.end(), more_env.begin(), more_env.end());
    if (!tmux.Start({CommandReportingStatus(argv, dir.File("exit-status"))}, dir.path(), env)) {
      return false;
    }
    if (!tmux.WaitFor("Press ESC or CR to continue.")) return false;
    tmux.SendKey("Enter");
    return tmux.WaitFor("Number of sites: 2");
  }

  // The work file beside SITES.DAT and OUT.TXT as strace -P matches it: by
  // the name a call gives, or for a descriptor by its absolute name.
  std::vector<std::string> WorkFile() const {
    return {dir.File(kWorkFile), std::string("./") + kWorkFile};
  }

  // strace failing `calls` with `error` wherever they touch one of `paths`.
  static std::vector<std::string> Strace(const std::string& calls, const std::string& error,
                                         const std::vector<std::string>& paths) {
    std::vector<std::string> argv = {"strace", "-qq", "-o", "/dev/null"};
    for (const std::string& path : paths) {
      argv.push_back("-P");
      argv.push_back(path);
    }
    argv.push_back("-e");
    argv.push_back("inject=" + calls + ":error=" + error);
    return argv;
  }

  void ExportTo(const std::string& name, bool exists) {
    tmux.SendKey("e");
    ASSERT_TRUE(tmux.WaitFor("Save As")) << tmux.Capture();
    tmux.SendText(name);
    tmux.SendKey("Enter");
    if (exists) {
      ASSERT_TRUE(tmux.WaitFor("Replace or append?")) << tmux.Capture();
      tmux.SendKey("r");
    }
  }

  // The text inside the frames on screen, one line after another joined by
  // a space, so that a message wrapped over lines reads as one.
  std::string FramedText() const {
    const std::string bar = "\u2502";
    std::string text;
    for (const std::string& line : tmux.CaptureLines()) {
      const size_t first = line.find(bar);
      const size_t last = line.rfind(bar);
      if (first == std::string::npos || last == first) continue;
      std::string inner = line.substr(first + bar.size(), last - first - bar.size());
      inner.erase(0, inner.find_first_not_of(' '));
      inner.erase(inner.find_last_not_of(' ') + 1);
      if (!inner.empty()) text += inner + " ";
    }
    return text;
  }
  bool Says(const std::string& message) const {
    return PollUntil([&] { return FramedText().find(message) != std::string::npos; });
  }

  // Sorts and waits for the sort's notice or its failure.
  void Sort() {
    tmux.SendKey("s");
    EXPECT_TRUE(PollUntil([&] {
      const std::string shown = FramedText();
      return shown.find("Sort Complete!") != std::string::npos ||
             shown.find("Error") != std::string::npos ||
             shown.find("Press any key") != std::string::npos;
    })) << tmux.Capture();
  }

  void Dismiss() {
    tmux.SendKey("Escape");
    EXPECT_TRUE(tmux.WaitForGone("Press any key to continue")) << tmux.Capture();
  }

  // Dismisses the message on screen, if any, leaves and returns the exit
  // status.
  int Exit() {
    if (tmux.Capture().find("Press any key to continue") != std::string::npos) Dismiss();
    tmux.SendKey("x");
    const int status = WaitForExitStatus(dir.File("exit-status")).value_or(-1);
    EXPECT_NE(status, -1) << tmux.Capture();
    return status;
  }

  TempDir dir;
  TmuxSession tmux;
};

struct Injection {
  const char* calls;
  const char* error;
  const char* reason;  // as the Error window says it
};

const std::vector<Injection> kWorkFileFaults = {
    {"openat", "EACCES", "Permission denied"},
    {"write,pwrite64", "ENOSPC", "No space left on device"},
    {"fsync", "EIO", "Input/output error"},
    {"rename,renameat,renameat2", "EXDEV", "Invalid cross-device link"},
};

class StraceTest : public OutsideFaultsTest {
 protected:
  void SetUp() override {
    if (!Runs("strace -qq -o /dev/null true >/dev/null 2>&1")) {
      GTEST_SKIP() << "strace is not installed or may not trace here";
    }
    OutsideFaultsTest::SetUp();
  }
};

TEST_F(StraceTest, AnExportWhoseWorkFileFailsLeavesTheOldFileAndSaysWhy) {
  for (const Injection& fault : kWorkFileFaults) {
    SCOPED_TRACE(std::string(fault.calls) + " fails with " + fault.error);
    WriteBytes(dir.File("OUT.TXT"), kOldOutput);
    ASSERT_TRUE(Start(Strace(fault.calls, fault.error, WorkFile()))) << tmux.Capture();
    ExportTo("OUT.TXT", true);
    EXPECT_TRUE(Says("The sites could not be exported:")) << tmux.Capture();
    EXPECT_TRUE(Says(fault.reason)) << tmux.Capture();
    EXPECT_EQ(Exit(), 0);
    EXPECT_EQ(ReadBytes(dir.File("OUT.TXT")), kOldOutput);
    EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), kUnsorted);
    EXPECT_FALSE(Exists(dir.File(kWorkFile)));
    tmux.Kill();
  }
}

TEST_F(StraceTest, ASortWhoseWorkFileFailsLeavesTheOldTableAndSaysWhy) {
  for (const Injection& fault : kWorkFileFaults) {
    SCOPED_TRACE(std::string(fault.calls) + " fails with " + fault.error);
    ASSERT_TRUE(Start(Strace(fault.calls, fault.error, WorkFile()))) << tmux.Capture();
    Sort();
    EXPECT_TRUE(Says("Could not save the change")) << tmux.Capture();
    EXPECT_TRUE(Says(fault.reason)) << tmux.Capture();
    EXPECT_EQ(Exit(), 0);
    EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), kUnsorted);
    EXPECT_FALSE(Exists(dir.File(kWorkFile)));
    tmux.Kill();
  }
}

// A file system without locks: the data file and its work file go unlocked,
// and the rewrite goes ahead.
TEST_F(StraceTest, NoLocksOnTheFileSystemIsNoFailure) {
  ASSERT_TRUE(Start(Strace("flock", "ENOLCK", {dir.File("SITES.DAT"), WorkFile()[0]})))
      << tmux.Capture();
  Sort();
  EXPECT_TRUE(Says("Sort Complete!")) << tmux.Capture();
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), kSorted);
  Dismiss();
  ExportTo("OUT.TXT", true);
  EXPECT_TRUE(PollUntil([&] { return ReadBytes(dir.File("OUT.TXT")) != kOldOutput; }));
  EXPECT_EQ(tmux.Capture().find("Error"), std::string::npos) << tmux.Capture();
  EXPECT_EQ(Exit(), 0);
  EXPECT_NE(ReadBytes(dir.File("OUT.TXT")).find("alpha"), std::string::npos);
}

// A settings file the system refuses to open (as for a user's file at mode
// 000) is named at start with the reason, and the program goes on.
TEST_F(StraceTest, ASettingsFileThatCannotBeOpenedIsNamedAtStart) {
  const std::string settings = dir.File("config/linkvlt/LINKVLT.INI");
  std::filesystem::create_directories(dir.File("config/linkvlt"));
  WriteBytes(settings, "[General]\nBackups=MINE.BAK\n");
  ASSERT_TRUE(
      Start(Strace("openat", "EACCES", {settings}), {"XDG_CONFIG_HOME=" + dir.File("config")}))
      << tmux.Capture();
  EXPECT_TRUE(Says("The settings file " + settings +
                   " cannot be read (Permission denied); its settings are not used."))
      << tmux.Capture();
  EXPECT_NE(tmux.Capture().find("Notice"), std::string::npos);
  Dismiss();
  Sort();
  EXPECT_TRUE(Says("Sort Complete!")) << tmux.Capture();
  EXPECT_EQ(Exit(), 0);
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), kSorted);
}

// A read of the table that comes back short (as when another program cuts
// and rewrites the file in place) is never taken for blank sites: the sort
// stops with the reason and --encrypt seals nothing.
TEST_F(StraceTest, AShortReadOfTheTableChangesNothing) {
  std::string table;
  for (int i = 3000; i > 0; --i) {
    table += SiteRecordBytes("site" + std::to_string(i), "http://s" + std::to_string(i));
  }
  WriteBytes(dir.File("SITES.DAT"), table);
  // The n-th read of the file returns nothing: for the program the first
  // two are its looks at the file's start, then come the sort's.
  auto short_read = [&](int n) -> std::vector<std::string> {
    return {"strace",
            "-f",
            "-qq",
            "-o",
            "/dev/null",
            "-P",
            dir.File("SITES.DAT"),
            "-e",
            "inject=pread64:retval=0:when=" + std::to_string(n)};
  };
  std::vector<std::string> argv = short_read(4);
  argv.insert(argv.end(), {LV_EXE, "SITES.DAT"});
  ASSERT_TRUE(tmux.Start({CommandReportingStatus(argv, dir.File("exit-status"))}, dir.path(),
                         {"TERM=xterm-256color", "ASAN_OPTIONS=detect_leaks=0"}));
  ASSERT_TRUE(tmux.WaitFor("Press ESC or CR to continue.")) << tmux.Capture();
  tmux.SendKey("Enter");
  ASSERT_TRUE(tmux.WaitFor("Number of sites: 3000")) << tmux.Capture();
  Sort();
  EXPECT_TRUE(Says("ended early")) << tmux.Capture();
  EXPECT_FALSE(Says("Sort Complete!"));
  EXPECT_EQ(Exit(), 0);
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), table);
  tmux.Kill();

  std::string command;
  for (const std::string& word : short_read(2)) command += "'" + word + "' ";
  command += std::string("sh -c 'echo secret | ") + LV_EXE + " --encrypt --passphrase-fd 0 " +
             dir.File("SITES.DAT") + "' >" + dir.File("encrypt.out") + " 2>&1";
  EXPECT_NE(std::system(command.c_str()), 0) << ReadBytes(dir.File("encrypt.out"));
  EXPECT_NE(ReadBytes(dir.File("encrypt.out")).find("ended early"), std::string::npos)
      << ReadBytes(dir.File("encrypt.out"));
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), table);
  EXPECT_FALSE(Exists(dir.File(kWorkFile)));
}

// What another program left, or planted, under the work file's name is
// removed unopened: never written through, never made part of the table.
TEST_F(OutsideFaultsTest, AWorkFileNameTakenByALinkOrAFifoIsClearedNotWrittenThrough) {
  struct Plant {
    const char* name;
    int (*make)(const std::string& victim, const std::string& at);
  };
  const std::vector<Plant> plants = {
      {"hard link",
       [](const std::string& v, const std::string& at) { return link(v.c_str(), at.c_str()); }},
      {"symbolic link",
       [](const std::string& v, const std::string& at) { return symlink(v.c_str(), at.c_str()); }},
      {"dangling symbolic link",
       [](const std::string& v, const std::string& at) {
         return symlink((v + ".none").c_str(), at.c_str());
       }},
      {"FIFO", [](const std::string&, const std::string& at) { return mkfifo(at.c_str(), 0600); }},
  };
  const std::string victim = dir.File("VICTIM");
  for (const Plant& plant : plants) {
    SCOPED_TRACE(plant.name);
    WriteBytes(dir.File("SITES.DAT"), kUnsorted);
    WriteBytes(dir.File("OUT.TXT"), kOldOutput);
    WriteBytes(victim, "another file's contents");
    ASSERT_TRUE(Start({})) << tmux.Capture();
    ASSERT_EQ(plant.make(victim, dir.File(kWorkFile)), 0);
    Sort();
    EXPECT_TRUE(Says("Sort Complete!")) << tmux.Capture();
    EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), kSorted);
    Dismiss();
    ASSERT_EQ(plant.make(victim, dir.File(kWorkFile)), 0);
    ExportTo("OUT.TXT", true);
    EXPECT_TRUE(PollUntil([&] { return ReadBytes(dir.File("OUT.TXT")) != kOldOutput; }));
    EXPECT_EQ(Exit(), 0);
    EXPECT_EQ(ReadBytes(victim), "another file's contents");
    EXPECT_NE(Inode(dir.File("SITES.DAT")), Inode(victim));
    EXPECT_NE(Inode(dir.File("OUT.TXT")), Inode(victim));
    EXPECT_FALSE(Exists(victim + ".none"));
    EXPECT_FALSE(Exists(dir.File(kWorkFile)));
    tmux.Kill();
  }
}

// Pointed at the open data file through a link, the export is refused.
TEST_F(OutsideFaultsTest, TheDataFileUnderAnotherNameIsNoExportTarget) {
  ASSERT_EQ(symlink("SITES.DAT", dir.File("LINK.DAT").c_str()), 0);
  ASSERT_TRUE(Start({})) << tmux.Capture();
  // Refused at once: no question of replacing or appending comes first.
  ExportTo("LINK.DAT", false);
  EXPECT_TRUE(Says("LINK.DAT is the open data file")) << tmux.Capture();
  EXPECT_FALSE(tmux.Capture().find("Replace or append?") != std::string::npos);
  EXPECT_EQ(Exit(), 0);
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), kUnsorted);
}

// A real full disk: a small file system filled to the last byte, mounted in
// a user and mount namespace of the program's own, where the shell that
// runs it copies out what is left there once it ends.
TEST_F(OutsideFaultsTest, AnExportOntoAFullDiskSaysSoAndLeavesTheOldFile) {
  if (!Runs("unshare -rm true >/dev/null 2>&1")) {
    GTEST_SKIP() << "no user and mount namespace of its own (unshare -rm) here";
  }
  ASSERT_EQ(mkdir(dir.File("full").c_str(), 0700), 0);
  const std::string script =
      "mount -t tmpfs -o size=64k,mode=0700 tmpfs full || exit 97\n"
      "printf 'the old file' > full/OUT.TXT\n"
      "cat /dev/zero > full/filler 2>/dev/null\n"
      "\"$0\" SITES.DAT; status=$?\n"
      "cp full/OUT.TXT OUT.AFTER; ls -A full > FULL.LS\n"
      "exit $status\n";
  std::vector<std::string> argv = {"unshare", "-rm", "sh", "-c", script, LV_EXE};
  ASSERT_TRUE(tmux.Start({CommandReportingStatus(argv, dir.File("exit-status"))}, dir.path(),
                         {"TERM=xterm-256color"}));
  ASSERT_TRUE(tmux.WaitFor("Press ESC or CR to continue.")) << tmux.Capture();
  tmux.SendKey("Enter");
  ExportTo("full/OUT.TXT", true);
  EXPECT_TRUE(Says("The sites could not be exported:")) << tmux.Capture();
  EXPECT_TRUE(Says("full/OUT.TXT: No space left on device")) << tmux.Capture();
  EXPECT_EQ(Exit(), 0);
  EXPECT_EQ(ReadBytes(dir.File("OUT.AFTER")), "the old file");
  EXPECT_EQ(ReadBytes(dir.File("FULL.LS")), "OUT.TXT\nfiller\n");
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), kUnsorted);
}

}  // namespace
