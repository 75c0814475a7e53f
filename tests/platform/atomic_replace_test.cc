#include "platform/atomic_replace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/child_process.h"
#include "platform/fault_injection.h"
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

const std::string kOld = "old contents, all of them\r\n";
const std::string kNew = std::string(150000, 'n') + "new contents\r\n";  // several blocks

ContentsWriter WriteText(const std::string& text) {
  return [text](OutputSink& sink) {
    // In pieces, as the data-file layer writes record by record.
    for (size_t pos = 0; pos < text.size(); pos += 1000) {
      if (!sink.Write(std::string_view(text).substr(pos, 1000)).ok()) return false;
    }
    return true;
  };
}

TEST(ReplaceFileTest, ReplacesTheContents) {
  TempDir dir;
  const std::string target = dir.File("sites.dat");
  WriteBytes(target, kOld);
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  ASSERT_TRUE(ReplaceFile(target, WriteText(kNew), kNew.size()).ok());
  EXPECT_EQ(ReadBytes(target), kNew);
  EXPECT_EQ(FileMode(target), 0640) << "the new file keeps the old one's mode";
  EXPECT_FALSE(Exists(dir.File(kWorkFileName)));
}

TEST(ReplaceFileTest, CreatesAMissingTarget) {
  TempDir dir;
  const std::string target = dir.File("sites.dat");
  ASSERT_TRUE(ReplaceFile(target, WriteText("abc"), 3).ok());
  EXPECT_EQ(ReadBytes(target), "abc");
}

TEST(ReplaceFileTest, EmptyContentsGiveAnEmptyFile) {
  TempDir dir;
  const std::string target = dir.File("sites.dat");
  WriteBytes(target, kOld);
  ASSERT_TRUE(ReplaceFile(
                  target, [](OutputSink&) { return true; }, 0)
                  .ok());
  EXPECT_TRUE(Exists(target));
  EXPECT_EQ(ReadBytes(target), "");
}

TEST(ReplaceFileTest, TheWorkFileLivesBesideTheTarget) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("data"));
  const std::string target = dir.File("data/sites.dat");
  WriteBytes(target, kOld);
  bool seen = false;
  const Status s = ReplaceFile(
      target,
      [&](OutputSink& sink) {
        seen = Exists(dir.File("data/linkvlt.$$$"));
        EXPECT_EQ(FileMode(dir.File("data/linkvlt.$$$")), 0600);
        return sink.Write("x").ok();
      },
      1);
  ASSERT_TRUE(s.ok()) << s.message();
  EXPECT_TRUE(seen);
  EXPECT_EQ(ReadBytes(target), "x");
  EXPECT_FALSE(Exists(dir.File("data/linkvlt.$$$")));
}

TEST(ReplaceFileTest, ARelativeTargetUsesTheCurrentFolder) {
  TempDir dir;
  Status s;
  bool seen = false;
  {
    testing_support::ScopedChdir in_dir(dir.path());
    WriteBytes("sites.dat", kOld);
    s = ReplaceFile(
        "sites.dat",
        [&](OutputSink& sink) {
          seen = Exists(kWorkFileName);
          return sink.Write("y").ok();
        },
        1);
  }
  ASSERT_TRUE(s.ok()) << s.message();
  EXPECT_TRUE(seen);
  EXPECT_EQ(ReadBytes(dir.File("sites.dat")), "y");
}

TEST(ReplaceFileTest, WrongLengthLeavesTheTargetAlone) {
  TempDir dir;
  const std::string target = dir.File("sites.dat");
  WriteBytes(target, kOld);
  const Status s = ReplaceFile(target, WriteText("abc"), 4);
  EXPECT_EQ(s.kind(), ErrorKind::kMismatch);
  EXPECT_EQ(ReadBytes(target), kOld);
  EXPECT_FALSE(Exists(dir.File(kWorkFileName)));
}

TEST(ReplaceFileTest, AWriterThatGivesUpLeavesTheTargetAlone) {
  TempDir dir;
  const std::string target = dir.File("sites.dat");
  WriteBytes(target, kOld);
  const Status s = ReplaceFile(
      target, [](OutputSink& sink) { return sink.Write("partial").ok() && false; }, 7);
  EXPECT_EQ(s.kind(), ErrorKind::kCancelled);
  EXPECT_EQ(ReadBytes(target), kOld);
  EXPECT_FALSE(Exists(dir.File(kWorkFileName)));
}

TEST(ReplaceFileTest, AStaleWorkFileIsWrittenOver) {
  TempDir dir;
  const std::string target = dir.File("sites.dat");
  const std::string work = dir.File(kWorkFileName);
  WriteBytes(target, kOld);
  ASSERT_EQ(chmod(target.c_str(), 0600), 0);
  WriteBytes(work, std::string(300000, 's'));
  std::filesystem::permissions(
      work, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read | std::filesystem::perms::others_read);
  ASSERT_TRUE(ReplaceFile(target, WriteText("fresh"), 5).ok());
  EXPECT_EQ(ReadBytes(target), "fresh");
  EXPECT_EQ(FileMode(target), 0600);
  EXPECT_FALSE(Exists(work));
}

TEST(ReplaceFileTest, AStaleWorkFileNeverTakesThePlaceOfTheTarget) {
  TempDir dir;
  const std::string target = dir.File("sites.dat");
  const std::string work = dir.File(kWorkFileName);
  WriteBytes(target, kOld);
  WriteBytes(work, "stale");
  EXPECT_FALSE(ReplaceFile(target, WriteText("abc"), 99).ok());
  EXPECT_EQ(ReadBytes(target), kOld);
  EXPECT_FALSE(Exists(work));
}

TEST(ReplaceFileTest, ALinkedTargetIsReplacedWhereItLeads) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("real"));
  const std::string real = dir.File("real/sites.dat");
  const std::string link = dir.File("sites.dat");
  WriteBytes(real, kOld);
  std::filesystem::create_symlink(real, link);
  ASSERT_TRUE(ReplaceFile(link, WriteText("abc"), 3).ok());
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(real), "abc");
  EXPECT_FALSE(Exists(dir.File(kWorkFileName)));
  EXPECT_FALSE(Exists(dir.File((std::string("real/") + kWorkFileName))));
}

TEST(ReplaceFileTest, AFolderAsTargetFails) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  WriteBytes(dir.File("sub/keep"), "k");
  EXPECT_FALSE(ReplaceFile(dir.File("sub"), WriteText("abc"), 3).ok());
  EXPECT_EQ(ReadBytes(dir.File("sub/keep")), "k");
  EXPECT_FALSE(Exists(dir.File(kWorkFileName)));
}

// The number of file operations a successful replacement takes.
uint64_t CountSteps(const std::string& target) {
  WriteBytes(target, kOld);
  FaultPlan plan;
  EXPECT_TRUE(ReplaceFile(target, WriteText(kNew), kNew.size()).ok());
  const std::vector<FileOp>& log = plan.log();
  for (const FileOp op : {FileOp::kOpen, FileOp::kLock, FileOp::kWrite, FileOp::kFlush,
                          FileOp::kRead, FileOp::kRename, FileOp::kClose}) {
    EXPECT_NE(std::find(log.begin(), log.end(), op), log.end()) << FileOpName(op);
  }
  return plan.count();
}

TEST(ReplaceFileTest, AFailureAtAnyStepLeavesTheOldFileOrTheNewOneWhole) {
  TempDir dir;
  const std::string target = dir.File("sites.dat");
  const uint64_t steps = CountSteps(target);
  int failures = 0;
  for (const int error : {EIO, ENOSPC}) {
    for (uint64_t k = 1; k <= steps; ++k) {
      WriteBytes(target, kOld);
      ASSERT_EQ(chmod(target.c_str(), 0600), 0);
      Status s;
      FileOp op;
      {
        FaultPlan plan;
        plan.FailOnce(k, error);
        s = ReplaceFile(target, WriteText(kNew), kNew.size());
        op = plan.log().at(k - 1);
      }
      const std::string now = ReadBytes(target);
      if (s.ok() || s.kind() == ErrorKind::kNotDurable) {
        EXPECT_EQ(now, kNew) << "step " << k << " (" << FileOpName(op) << ")";
      } else {
        ++failures;
        EXPECT_EQ(now, kOld) << "step " << k << " (" << FileOpName(op) << ")";
        EXPECT_EQ(s.code(), error) << "step " << k << " (" << FileOpName(op) << ")";
      }
      // Only the old file, when its removal after the exchange failed.
      EXPECT_TRUE(!Exists(dir.File(kWorkFileName)) ||
                  (op == FileOp::kDelete && ReadBytes(dir.File(kWorkFileName)) == kOld))
          << "step " << k << " (" << FileOpName(op) << ")";
      EXPECT_EQ(FileMode(target), 0600);
    }
  }
  EXPECT_GT(failures, 0);
}

TEST(ReplaceFileTest, AFailedFlushIsFinal) {
  TempDir dir;
  const std::string target = dir.File("sites.dat");
  WriteBytes(target, kOld);
  FaultPlan plan;
  plan.CountOnly({FileOp::kFlush});
  plan.FailOnce(1, EIO);
  const Status s = ReplaceFile(target, WriteText(kNew), kNew.size());
  EXPECT_EQ(s.code(), EIO);
  EXPECT_EQ(plan.count(), 1u);  // not tried again
  EXPECT_EQ(ReadBytes(target), kOld);
}

TEST(ReplaceFileTest, AFailedFolderFlushComesAfterTheReplacement) {
  TempDir dir;
  const std::string target = dir.File("sites.dat");
  WriteBytes(target, kOld);
  FaultPlan plan;
  plan.CountOnly({FileOp::kFlush});
  plan.FailOnce(2, EIO);
  const Status s = ReplaceFile(target, WriteText(kNew), kNew.size());
  EXPECT_EQ(s.kind(), ErrorKind::kNotDurable);
  EXPECT_EQ(s.code(), EIO);
  EXPECT_EQ(ReadBytes(target), kNew);
}

TEST(ReplaceFileTest, ACrashAtAnyStepLeavesTheOldFileOrTheNewOneWhole) {
  TempDir dir;
  const std::string target = dir.File("sites.dat");
  const uint64_t steps = CountSteps(target);
  for (uint64_t k = 1; k <= steps + 1; ++k) {
    WriteBytes(target, kOld);
    const int code = RunInChild([&] {
      FaultPlan plan;
      plan.CrashAt(k);
      return ReplaceFile(target, WriteText(kNew), kNew.size()).ok() ? 0 : 1;
    });
    EXPECT_EQ(code, k <= steps ? 137 : 0) << "step " << k;
    const std::string now = ReadBytes(target);
    EXPECT_TRUE(now == kOld || now == kNew) << "step " << k << ": " << now.size() << " bytes";
    // The next replacement works whatever the crash left behind.
    ASSERT_TRUE(ReplaceFile(target, WriteText("after"), 5).ok()) << "step " << k;
    EXPECT_EQ(ReadBytes(target), "after");
    EXPECT_FALSE(Exists(dir.File(kWorkFileName)));
  }
}

std::string Record(char fill) { return std::string(kRecordSize, fill); }

int OpenFromOtherProcess(const std::string& path) {
  return RunInChild([&] {
    RecordFile other;
    const Status s = other.Open(path);
    if (s.ok()) return 0;
    return s.kind() == ErrorKind::kInUse ? 1 : 2;
  });
}

// Drops record 2 of the file while copying, as a deletion does.
ContentsWriter CopyAllButRecord2(RecordFile& file) {
  return [&file](OutputSink& sink) {
    std::string record(kRecordSize, ' ');
    const uint64_t count = file.Length() / kRecordSize;
    for (uint64_t n = 1; n <= count; ++n) {
      if (!file.ReadRecord(n, record).ok()) return false;
      if (n != 2 && !sink.Write(record).ok()) return false;
    }
    return true;
  };
}

// The length given, or the length of what the writer wrote (for a writer
// that finds it out as it goes): the same new file either way.
TEST(ReplaceRecordFileTest, TheFileStaysOpenAndLockedOnTheNewContents) {
  for (const uint64_t length : {uint64_t{2 * kRecordSize}, kLengthAsWritten}) {
    SCOPED_TRACE(length);
    TempDir dir;
    const std::string path = dir.File("sites.dat");
    WriteBytes(path, Record('a') + Record('b') + Record('c'));
    RecordFile file;
    ASSERT_TRUE(file.Open(path).ok());
    const Status s = ReplaceRecordFile(file, CopyAllButRecord2(file), length);
    ASSERT_TRUE(s.ok()) << s.message();
    EXPECT_TRUE(file.is_open());
    EXPECT_EQ(file.Length(), 2 * kRecordSize);
    std::string record(kRecordSize, ' ');
    ASSERT_TRUE(file.ReadRecord(2, record).ok());
    EXPECT_EQ(record, Record('c'));
    EXPECT_EQ(ReadBytes(path), Record('a') + Record('c'));
    EXPECT_EQ(OpenFromOtherProcess(path), 1);
    ASSERT_TRUE(file.WriteRecord(3, Record('d')).ok());
    EXPECT_EQ(ReadBytes(path), Record('a') + Record('c') + Record('d'));
  }
}

TEST(ReplaceRecordFileTest, AFailureAtAnyStepKeepsTheOldFileOpen) {
  TempDir dir;
  const std::string path = dir.File("sites.dat");
  const std::string old = Record('a') + Record('b') + Record('c');
  const std::string replaced = Record('a') + Record('c');
  uint64_t steps = 0;
  {
    WriteBytes(path, old);
    RecordFile file;
    ASSERT_TRUE(file.Open(path).ok());
    FaultPlan plan;
    ASSERT_TRUE(ReplaceRecordFile(file, CopyAllButRecord2(file), 2 * kRecordSize).ok());
    steps = plan.count();
  }
  for (uint64_t k = 1; k <= steps; ++k) {
    WriteBytes(path, old);
    RecordFile file;
    ASSERT_TRUE(file.Open(path).ok());
    Status s;
    FileOp op;
    {
      FaultPlan plan;
      plan.FailOnce(k, EIO);
      s = ReplaceRecordFile(file, CopyAllButRecord2(file), 2 * kRecordSize);
      op = plan.log().at(k - 1);
    }
    const bool replaced_now = s.ok() || s.kind() == ErrorKind::kNotDurable;
    EXPECT_EQ(ReadBytes(path), replaced_now ? replaced : old) << "step " << k;
    EXPECT_TRUE(file.is_open()) << "step " << k;
    EXPECT_EQ(file.Length(), replaced_now ? 2 * kRecordSize : 3 * kRecordSize) << "step " << k;
    std::string record(kRecordSize, ' ');
    ASSERT_TRUE(file.ReadRecord(2, record).ok()) << "step " << k;
    EXPECT_EQ(record, replaced_now ? Record('c') : Record('b')) << "step " << k;
    EXPECT_EQ(OpenFromOtherProcess(path), 1) << "step " << k;
    // Only the old file, when its check or removal after the exchange failed.
    EXPECT_TRUE(!Exists(dir.File(kWorkFileName)) ||
                ((op == FileOp::kDelete || op == FileOp::kStat) &&
                 ReadBytes(dir.File(kWorkFileName)) == old))
        << "step " << k;
  }
}

}  // namespace

// Another program renames a new version over the data file again and again
// while this one takes each change up and rewrites the table. Every version
// that program put in place is either replaced by itself or taken up by us
// first: a rewrite never lands on a version it did not read.
TEST(ReplaceRecordFileTest, ARacingProgramsVersionsAreNeverWrittenOverUnread) {
  TempDir dir;
  const std::string path = dir.File("sites.dat");
  auto record = [](char kind, int n) {
    std::string r = std::string(1, kind) + std::to_string(n);
    r.resize(kRecordSize, ' ');
    return r;
  };
  WriteBytes(path, record('V', 0));
  RecordFile file;
  ASSERT_TRUE(file.Open(path).ok());

  std::atomic<bool> stop{false};
  std::atomic<int> lost{0}, placed{0};
  std::thread other([&] {
    for (int i = 1; !stop; ++i) {
      const std::string next = dir.File("next.tmp");
      WriteBytes(next, record('V', i));
      // Ours under the name, made from a version older than the last one
      // placed, means that version was written over unread; unless it is
      // the instant of a swap about to be undone, so it must still stand
      // there a while later. A loss stays: the rewrites that follow read
      // ours and write the same text again, until this thread renames. The
      // wait is long, so that a rewriter the machine has put aside in the
      // middle of its swap is not taken for a loss.
      const std::string now = ReadBytes(path);
      if (!now.empty() && now[0] == 'O' && std::stoi(now.substr(1)) < i - 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (ReadBytes(path) == now) ++lost;
      }
      ASSERT_EQ(rename(next.c_str(), path.c_str()), 0);
      ++placed;
      std::this_thread::sleep_for(std::chrono::microseconds(200 + i % 3 * 300));
    }
  });
  int rewrites = 0;
  // Two seconds of racing at least, and on a loaded machine as long as it
  // takes both sides to have raced a few times.
  const auto start = std::chrono::steady_clock::now();
  const auto raced_enough = [&] {
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return elapsed > std::chrono::seconds(60) ||
           (elapsed > std::chrono::seconds(2) && rewrites > 10 && placed > 10);
  };
  while (!raced_enough()) {
    bool replaced = false;
    if (!file.CheckCurrent(&replaced).ok()) continue;
    if (replaced && !file.Reopen().ok()) continue;
    std::string held(kRecordSize, ' ');
    if (!file.ReadRecord(1, held).ok()) continue;
    const std::string ours = record('O', std::stoi(held.substr(1)));
    const Status s = ReplaceRecordFile(
        file, [&](OutputSink& sink) { return sink.Write(ours).ok(); }, kRecordSize);
    rewrites += s.ok();
    EXPECT_TRUE(s.ok() || s.kind() == ErrorKind::kReplaced) << s.message();
  }
  stop = true;
  other.join();
  EXPECT_GT(rewrites, 10);
  EXPECT_GT(placed, 10);
  EXPECT_EQ(lost, 0) << "of " << placed << " versions";
}

}  // namespace platform
