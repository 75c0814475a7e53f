// What a crash or another program may leave under the work file's name,
// met by every kind of replacement: the table's own (ReplaceRecordFile) and
// the output files'.
#include "platform/work_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/atomic_replace.h"
#include "platform/child_process.h"
#include "platform/fault_injection.h"
#include "platform/output_file.h"
#include "platform/record_file.h"
#include "support/common/temp_dir.h"

namespace platform {
namespace {

using platform_test::RunInChild;
using testing_support::Exists;
using testing_support::FileMode;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

const std::string kRecords = std::string(192 * 2, 'r');
const std::string kNewRecords = std::string(192, 'n');

// One replacement of dir/target by new contents; the status.
struct Replacer {
  const char* name;
  std::function<Status(const std::string& target, const std::string& contents)> run;
};

std::vector<Replacer> Replacers() {
  return {
      {"the table",
       [](const std::string& target, const std::string& contents) {
         RecordFile file;
         if (Status s = file.Open(target); !s.ok()) return s;
         return ReplaceRecordFile(
             file, [&](OutputSink& sink) { return sink.Write(contents).ok(); }, contents.size());
       }},
      {"an output file",
       [](const std::string& target, const std::string& contents) {
         OutputFile out;
         if (Status s = out.Open(target, OutputOptions()); !s.ok()) return s;
         IgnoreError(out.Write(contents), "Close reports the first failure, writes included");
         return out.Close();
       }},
  };
}

struct Planted {
  const char* what;
  // Puts something under `work`; `victim` is another file of the user's.
  std::function<void(const std::string& work, const std::string& victim)> plant;
};

std::vector<Planted> Plantings() {
  return {
      {"a stale work file, longer and readable by others",
       [](const std::string& work, const std::string&) {
         WriteBytes(work, std::string(300000, 's'));
         chmod(work.c_str(), 0644);
       }},
      {"a hard link to another file",
       [](const std::string& work, const std::string& victim) {
         std::filesystem::create_hard_link(victim, work);
       }},
      {"a symbolic link to another file",
       [](const std::string& work, const std::string& victim) {
         std::filesystem::create_symlink(victim, work);
       }},
      {"a dangling symbolic link",
       [](const std::string& work, const std::string& victim) {
         std::filesystem::create_symlink(victim + ".not-there", work);
       }},
      {"a FIFO", [](const std::string& work, const std::string&) { mkfifo(work.c_str(), 0666); }},
  };
}

TEST(WorkFileTest, WhateverLiesUnderTheNameIsRemovedNeverWrittenThrough) {
  for (const Replacer& replacer : Replacers()) {
    for (const Planted& planted : Plantings()) {
      SCOPED_TRACE(std::string(replacer.name) + ", " + planted.what);
      TempDir dir;
      const std::string target = dir.File("sites.dat");
      const std::string victim = dir.File("victim.txt");
      const std::string work = dir.File(kWorkFileName);
      WriteBytes(target, kRecords);
      ASSERT_EQ(chmod(target.c_str(), 0600), 0);
      WriteBytes(victim, "the other file's contents");
      planted.plant(work, victim);
      const Status s = replacer.run(target, kNewRecords);
      ASSERT_TRUE(s.ok()) << s.message();
      EXPECT_EQ(ReadBytes(target), kNewRecords);
      EXPECT_EQ(FileMode(target), 0600);
      EXPECT_EQ(ReadBytes(victim), "the other file's contents");
      struct stat target_st, victim_st;
      ASSERT_EQ(stat(target.c_str(), &target_st), 0);
      ASSERT_EQ(stat(victim.c_str(), &victim_st), 0);
      EXPECT_NE(target_st.st_ino, victim_st.st_ino) << "the target took the other file's inode";
      EXPECT_EQ(victim_st.st_nlink, 1u);
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(work)));
    }
  }
}

TEST(WorkFileTest, AWorkFileInUseByAnotherCopyIsLeftAlone) {
  for (const Replacer& replacer : Replacers()) {
    SCOPED_TRACE(replacer.name);
    TempDir dir;
    const std::string target = dir.File("sites.dat");
    const std::string work = dir.File(kWorkFileName);
    WriteBytes(target, kRecords);
    WriteBytes(work, "theirs");
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      const int fd = open(work.c_str(), O_RDWR);
      flock(fd, LOCK_EX);
      char c = 0;
      (void)!write(ready[1], "r", 1);
      (void)!read(done[0], &c, 1);
      _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    const Status s = replacer.run(target, kNewRecords);
    ASSERT_EQ(write(done[1], "d", 1), 1);
    waitpid(pid, nullptr, 0);
    for (const int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
    EXPECT_EQ(s.kind(), ErrorKind::kInUse);
    EXPECT_EQ(s.message(),
              target + ": the work file linkvlt.$$$ is in use by another copy of Linkvault");
    EXPECT_EQ(ReadBytes(target), kRecords);
    EXPECT_EQ(ReadBytes(work), "theirs");
  }
}

// Another user's file under the name in a world-writable sticky folder
// cannot be removed: a unique name beside it is used, and their file is
// neither read nor written.
TEST(WorkFileTest, AnotherUsersFileInAStickyFolderGetsAUniqueNameBesideIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to plant a file as another user";
  constexpr uid_t kPlanter = 65533;
  constexpr uid_t kUser = 65534;
  for (const Replacer& replacer : Replacers()) {
    SCOPED_TRACE(replacer.name);
    TempDir dir;
    const std::string shared = dir.File("shared");
    std::filesystem::create_directory(shared);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string target = shared + "/sites.dat";
    const std::string work = shared + "/" + kWorkFileName;
    WriteBytes(target, kRecords);
    ASSERT_EQ(chown(target.c_str(), kUser, kUser), 0);
    WriteBytes(work, "planted");
    ASSERT_EQ(chmod(work.c_str(), 0666), 0);
    ASSERT_EQ(chown(work.c_str(), kPlanter, kPlanter), 0);
    const int code = RunInChild([&] {
      if (setgid(kUser) != 0 || setuid(kUser) != 0) return 3;
      const Status s = replacer.run(target, kNewRecords);
      return s.ok() ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadBytes(target), kNewRecords);
    EXPECT_EQ(ReadBytes(work), "planted");
    struct stat st;
    ASSERT_EQ(stat(work.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kPlanter);
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kUser) << "the target is the user's own file";
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(shared)) {
      (void)entry;
      ++entries;
    }
    EXPECT_EQ(entries, 2) << "the unique work file was left behind";
  }
}

// A file system without flock: the work file is used unlocked, as the data
// file is, rather than failing with a wrong reason.
TEST(WorkFileTest, NoLocksOnTheFileSystemIsNoFailure) {
  for (const Replacer& replacer : Replacers()) {
    for (const int error : {ENOLCK, EOPNOTSUPP}) {
      SCOPED_TRACE(std::string(replacer.name) + ", " + ErrnoText(error));
      TempDir dir;
      const std::string target = dir.File("sites.dat");
      WriteBytes(target, kRecords);
      FaultPlan plan;
      plan.CountOnly({FileOp::kLock});
      plan.FailFrom(1, error);
      const Status s = replacer.run(target, kNewRecords);
      EXPECT_TRUE(s.ok()) << s.message();
      EXPECT_GT(plan.faults_injected(), 0u);
      EXPECT_EQ(ReadBytes(target), kNewRecords);
      EXPECT_FALSE(Exists(dir.File(kWorkFileName)));
    }
  }
}

}  // namespace
}  // namespace platform
