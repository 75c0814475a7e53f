#include "platform/record_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/child_process.h"
#include "platform/fault_injection.h"
#include "platform/output_sink.h"
#include "platform/work_file.h"
#include "support/common/temp_dir.h"

namespace platform {
namespace {

using platform_test::RunInChild;
using testing_support::Exists;
using testing_support::FileMode;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

std::string Record(char fill) { return std::string(kRecordSize, fill); }

// Exit code of a child process that tries to open the file: 0 opened, 1 in
// use, 2 other failure.
int OpenFromOtherProcess(const std::string& path) {
  return RunInChild([&] {
    RecordFile other;
    const Status s = other.Open(path);
    if (s.ok()) return 0;
    return s.kind() == ErrorKind::kInUse ? 1 : 2;
  });
}

TEST(RecordFileTest, OpenCreatesAnEmptyPrivateFile) {
  TempDir dir;
  const std::string path = dir.File("sites.dat");
  RecordFile file;
  ASSERT_TRUE(file.Open(path).ok());
  EXPECT_TRUE(file.is_open());
  EXPECT_EQ(file.Length(), 0u);
  EXPECT_EQ(file.path(), path);
  EXPECT_EQ(FileMode(path), 0600);
  EXPECT_EQ(ReadBytes(path), "");
}

TEST(RecordFileTest, OpenKeepsAnExistingFile) {
  TempDir dir;
  const std::string path = dir.File("sites.dat");
  WriteBytes(path, Record('a') + Record('b'));
  RecordFile file;
  ASSERT_TRUE(file.Open(path).ok());
  EXPECT_EQ(file.Length(), 2 * kRecordSize);
  std::string buffer(kRecordSize, '?');
  size_t real = 0;
  ASSERT_TRUE(file.ReadRecord(2, buffer, &real).ok());
  EXPECT_EQ(buffer, Record('b'));
  EXPECT_EQ(real, kRecordSize);
}

TEST(RecordFileTest, WritesLandAtTheirRecordNumbers) {
  TempDir dir;
  const std::string path = dir.File("sites.dat");
  RecordFile file;
  ASSERT_TRUE(file.Open(path).ok());
  ASSERT_TRUE(file.WriteRecord(1, Record('x')).ok());
  ASSERT_TRUE(file.WriteRecord(3, Record('z')).ok());
  EXPECT_EQ(file.Length(), 3 * kRecordSize);
  ASSERT_TRUE(file.WriteRecord(1, Record('y')).ok());
  EXPECT_EQ(file.Length(), 3 * kRecordSize);
  ASSERT_TRUE(file.Flush().ok());
  EXPECT_EQ(ReadBytes(path), Record('y') + std::string(kRecordSize, '\0') + Record('z'));
}

TEST(RecordFileTest, MissingBytesReadAsSpaces) {
  TempDir dir;
  const std::string path = dir.File("sites.dat");
  WriteBytes(path, Record('a') + "12345678");  // 200 bytes
  RecordFile file;
  ASSERT_TRUE(file.Open(path).ok());
  EXPECT_EQ(file.Length(), 200u);

  std::string buffer(kRecordSize, '?');
  size_t real = 99;
  ASSERT_TRUE(file.ReadRecord(2, buffer, &real).ok());
  EXPECT_EQ(real, 8u);
  EXPECT_EQ(buffer, "12345678" + std::string(kRecordSize - 8, ' '));

  ASSERT_TRUE(file.ReadRecord(5, buffer, &real).ok());
  EXPECT_EQ(real, 0u);
  EXPECT_EQ(buffer, std::string(kRecordSize, ' '));
}

TEST(RecordFileTest, ReadsManyRecordsAtOnce) {
  TempDir dir;
  const std::string path = dir.File("sites.dat");
  WriteBytes(path, Record('a') + Record('b') + "cc");
  RecordFile file;
  ASSERT_TRUE(file.Open(path).ok());
  std::string block(4 * kRecordSize, '?');
  size_t real = 0;
  ASSERT_TRUE(file.ReadRecords(1, 4, block, &real).ok());
  EXPECT_EQ(real, 2 * kRecordSize + 2);
  EXPECT_EQ(block, Record('a') + Record('b') + "cc" + std::string(2 * kRecordSize - 2, ' '));
  ASSERT_TRUE(file.ReadRecords(2, 1, std::span<char>(block.data(), kRecordSize), &real).ok());
  EXPECT_EQ(block.substr(0, kRecordSize), Record('b'));
}

TEST(RecordFileTest, RejectsBadRecordNumbersAndShortBuffers) {
  TempDir dir;
  RecordFile file;
  ASSERT_TRUE(file.Open(dir.File("sites.dat")).ok());
  std::string buffer(kRecordSize, ' ');
  EXPECT_EQ(file.ReadRecord(0, buffer).code(), EINVAL);
  EXPECT_EQ(file.WriteRecord(0, buffer).code(), EINVAL);
  std::string shorter(kRecordSize - 1, ' ');
  EXPECT_EQ(file.WriteRecord(1, shorter).code(), EINVAL);
  EXPECT_EQ(file.ReadRecords(1, 2, buffer).code(), EINVAL);
}

TEST(RecordFileTest, RecordSizeIsChosenAtConstruction) {
  TempDir dir;
  const std::string path = dir.File("small.dat");
  RecordFile file(4);
  ASSERT_TRUE(file.Open(path).ok());
  ASSERT_TRUE(file.WriteRecord(2, std::string("abcd")).ok());
  EXPECT_EQ(file.Length(), 8u);
  ASSERT_TRUE(file.Close().ok());
  EXPECT_EQ(ReadBytes(path), std::string(4, '\0') + "abcd");
}

TEST(RecordFileTest, RefreshLengthSeesGrowthFromOutside) {
  TempDir dir;
  const std::string path = dir.File("sites.dat");
  RecordFile file;
  ASSERT_TRUE(file.Open(path).ok());
  WriteBytes(path, Record('q'));
  EXPECT_EQ(file.Length(), 0u);
  ASSERT_TRUE(file.RefreshLength().ok());
  EXPECT_EQ(file.Length(), kRecordSize);
}

TEST(RecordFileTest, ASecondProcessIsRefused) {
  TempDir dir;
  const std::string path = dir.File("sites.dat");
  WriteBytes(path, Record('a'));
  RecordFile file;
  ASSERT_TRUE(file.Open(path).ok());
  EXPECT_EQ(OpenFromOtherProcess(path), 1);
  EXPECT_EQ(ReadBytes(path), Record('a'));
  ASSERT_TRUE(file.Close().ok());
  EXPECT_EQ(OpenFromOtherProcess(path), 0);
}

TEST(RecordFileTest, RefusalSaysTheFileIsInUse) {
  TempDir dir;
  const std::string path = dir.File("sites.dat");
  RecordFile first;
  ASSERT_TRUE(first.Open(path).ok());
  RecordFile second;  // a separate open is refused even within one process
  const Status s = second.Open(path);
  EXPECT_EQ(s.kind(), ErrorKind::kInUse);
  EXPECT_EQ(s.message(), path + " is in use by another copy of Linkvault");
  EXPECT_FALSE(second.is_open());
}

// A reader for scripts: beside a holder it reads the file as it is; its
// shared lock keeps a holder out meanwhile; it never creates, writes, or
// touches the holder's work file, and a FIFO does not keep it waiting.
TEST(RecordFileTest, OpenForReadingReadsBesideTheHolderAndChangesNothing) {
  TempDir dir;
  const std::string path = dir.File("sites.dat");
  WriteBytes(path, Record('a') + Record('b'));
  WriteBytes(dir.File(kWorkFileName), "the holder's rewrite in progress");
  {
    RecordFile holder;
    ASSERT_TRUE(holder.Open(path).ok());
    // Opening removes a stale work file; this one is the holder's now.
    WriteBytes(dir.File(kWorkFileName), "the holder's rewrite in progress");
    RecordFile reader;
    bool held = false;
    ASSERT_TRUE(reader.OpenForReading(path, &held).ok());
    EXPECT_TRUE(held);
    EXPECT_EQ(reader.Length(), 2 * kRecordSize);
    std::string second(kRecordSize, '\0');
    ASSERT_TRUE(reader.ReadRecord(2, second).ok());
    EXPECT_EQ(second, Record('b'));
    EXPECT_FALSE(reader.WriteRecord(1, Record('x')).ok());
    // A replacement would rename a new file over the holder's.
    const Status replaced = reader.Replace([](OutputSink&) { return true; }, 0);
    EXPECT_FALSE(replaced.ok());
    EXPECT_NE(replaced.message().find("opened for reading only"), std::string::npos);
    EXPECT_TRUE(reader.CloseAndRemove().ok());
    EXPECT_TRUE(Exists(path));
    EXPECT_TRUE(Exists(dir.File(kWorkFileName)));
  }
  RecordFile reader;
  bool held = true;
  ASSERT_TRUE(reader.OpenForReading(path, &held).ok());
  EXPECT_FALSE(held);
  EXPECT_EQ(OpenFromOtherProcess(path), 1);
  RecordFile second_reader;
  EXPECT_TRUE(second_reader.OpenForReading(path, &held).ok());
  EXPECT_FALSE(held);
  ASSERT_TRUE(reader.Close().ok());
  ASSERT_TRUE(second_reader.Close().ok());
  EXPECT_EQ(OpenFromOtherProcess(path), 0);
  EXPECT_EQ(ReadBytes(path), Record('a') + Record('b'));

  EXPECT_FALSE(reader.OpenForReading(dir.File("missing.dat"), &held).ok());
  EXPECT_FALSE(Exists(dir.File("missing.dat")));
  ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
  const Status fifo = reader.OpenForReading(dir.File("fifo"), &held);
  EXPECT_FALSE(fifo.ok());
  EXPECT_NE(fifo.message().find("not a regular file"), std::string::npos) << fifo.message();
}

TEST(RecordFileTest, ReopenFollowsAReplacedFileAndLocksIt) {
  TempDir dir;
  const std::string path = dir.File("sites.dat");
  WriteBytes(path, Record('o'));
  RecordFile file;
  ASSERT_TRUE(file.Open(path).ok());
  WriteBytes(dir.File("new.dat"), Record('n') + Record('n'));
  ASSERT_EQ(std::rename((dir.File("new.dat")).c_str(), path.c_str()), 0);
  EXPECT_EQ(OpenFromOtherProcess(path), 0);  // the new file is not locked yet

  ASSERT_TRUE(file.Reopen().ok());
  EXPECT_EQ(file.Length(), 2 * kRecordSize);
  std::string buffer(kRecordSize, ' ');
  ASSERT_TRUE(file.ReadRecord(2, buffer).ok());
  EXPECT_EQ(buffer, Record('n'));
  EXPECT_EQ(OpenFromOtherProcess(path), 1);
}

// Readers keep bytes they read only while the version stays the same, so
// every way the file's contents can change must move it, and reads must not.
TEST(RecordFileTest, VersionMovesWithEveryChangeAndOnlyThen) {
  TempDir dir;
  const std::string path = dir.File("sites.dat");
  WriteBytes(path, Record('o'));
  RecordFile file;
  ASSERT_TRUE(file.Open(path).ok());
  std::string buffer(kRecordSize, ' ');
  uint64_t last = file.version();
  auto moved = [&] {
    const bool changed = file.version() != last;
    last = file.version();
    return changed;
  };
  ASSERT_TRUE(file.ReadRecord(1, buffer).ok());
  ASSERT_TRUE(file.RefreshLength().ok());
  EXPECT_FALSE(moved()) << "reading";
  ASSERT_TRUE(file.WriteRecord(2, Record('w')).ok());
  EXPECT_TRUE(moved()) << "writing";
  ASSERT_TRUE(file.Reopen().ok());
  EXPECT_TRUE(moved()) << "reopening";
  ASSERT_TRUE(file.Close().ok());
  EXPECT_TRUE(moved()) << "closing";
}

TEST(RecordFileTest, FailedOpenReportsTheError) {
  TempDir dir;
  RecordFile file;
  const std::string path = dir.File("missing/sites.dat");
  const Status s = file.Open(path);
  EXPECT_EQ(s.code(), ENOENT);
  EXPECT_EQ(s.message(), path + ": No such file or directory");
  EXPECT_FALSE(file.is_open());
  EXPECT_FALSE(file.Open(dir.path()).ok());  // a folder
  std::string buffer(kRecordSize, ' ');
  EXPECT_EQ(file.ReadRecord(1, buffer).code(), EBADF);
  EXPECT_EQ(file.WriteRecord(1, buffer).code(), EBADF);
}

TEST(RecordFileTest, NamesAreTheSystemsOwnBytes) {
  TempDir dir;
  for (const std::string name : {"café.dat", "x€y.dat", "łódź.dat", "\xFF\xFE.dat"}) {
    RecordFile file;
    ASSERT_TRUE(file.Open(dir.File(name)).ok()) << name;
    ASSERT_TRUE(file.WriteRecord(1, Record('a')).ok());
    EXPECT_EQ(ReadBytes(dir.File(name)), Record('a')) << name;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            4);
}

TEST(RecordFileTest, FailedWriteLeavesTheFileAsItWas) {
  TempDir dir;
  const std::string path = dir.File("sites.dat");
  WriteBytes(path, Record('a'));
  RecordFile file;
  ASSERT_TRUE(file.Open(path).ok());
  {
    FaultPlan plan;
    plan.FailOnce(1, ENOSPC);
    const Status s = file.WriteRecord(2, Record('b'));
    EXPECT_EQ(s.code(), ENOSPC);
    EXPECT_EQ(s.message(), path + ": No space left on device");
  }
  EXPECT_EQ(file.Length(), kRecordSize);
  EXPECT_EQ(ReadBytes(path), Record('a'));
}

TEST(RecordFileTest, FailedReadLeavesTheBufferAlone) {
  TempDir dir;
  const std::string path = dir.File("sites.dat");
  WriteBytes(path, Record('a'));
  RecordFile file;
  ASSERT_TRUE(file.Open(path).ok());
  std::string buffer = Record('k');
  FaultPlan plan;
  plan.FailOnce(1, EIO);
  EXPECT_EQ(file.ReadRecord(1, buffer).code(), EIO);
  EXPECT_EQ(buffer, Record('k'));
}

TEST(RecordFileTest, FailedFlushIsReported) {
  TempDir dir;
  RecordFile file;
  ASSERT_TRUE(file.Open(dir.File("sites.dat")).ok());
  FaultPlan plan;
  plan.FailOnce(1, EIO);
  EXPECT_EQ(file.Flush().code(), EIO);
  EXPECT_TRUE(file.Flush().ok());
}

TEST(RecordFileTest, EveryFailingStepOfOpenLeavesItClosedAndUnlocked) {
  TempDir dir;
  const std::string path = dir.File("sites.dat");
  WriteBytes(path, Record('a'));
  uint64_t steps = 0;
  {
    FaultPlan plan;
    RecordFile file;
    ASSERT_TRUE(file.Open(path).ok());
    IgnoreError(file.Close(), "counting the steps of the open only");
    steps = plan.count();
  }
  for (uint64_t k = 1; k <= steps; ++k) {
    RecordFile file;
    Status s;
    {
      FaultPlan plan;
      plan.FailOnce(k, EIO);
      s = file.Open(path);
    }
    if (!s.ok()) {
      EXPECT_FALSE(file.is_open()) << k;
      EXPECT_EQ(OpenFromOtherProcess(path), 0) << k;
    }
    IgnoreError(file.Close(), "only the open is under test");
  }
  EXPECT_EQ(ReadBytes(path), Record('a'));
}

}  // namespace
}  // namespace platform
