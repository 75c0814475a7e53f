#include "platform/text_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/fault_injection.h"
#include "support/common/temp_dir.h"

namespace platform {
namespace {

using testing_support::Exists;
using testing_support::FileMode;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

TEST(ReadWholeFileTest, ReadsAllBytes) {
  TempDir dir;
  const std::string path = dir.File("a.txt");
  const std::string bytes("line 1\r\nline\0 2\x1A\xFF", 16);
  WriteBytes(path, bytes);
  EXPECT_EQ(ReadWholeFile(path, 1000), bytes);
  EXPECT_EQ(ReadWholeFile(path, bytes.size()), bytes);
  WriteBytes(path, "");
  EXPECT_EQ(ReadWholeFile(path, 0), "");
}

TEST(ReadWholeFileTest, RefusesMissingOddAndLargeFiles) {
  TempDir dir;
  EXPECT_EQ(ReadWholeFile(dir.File("missing"), 1000), std::nullopt);
  EXPECT_EQ(ReadWholeFile(dir.path(), 1000), std::nullopt);
  const std::string path = dir.File("big.txt");
  WriteBytes(path, std::string(101, 'x'));
  EXPECT_EQ(ReadWholeFile(path, 100), std::nullopt);
  {
    FaultPlan plan;
    plan.FailFrom(2);  // open succeeds, everything after fails
    EXPECT_EQ(ReadWholeFile(path, 1000), std::nullopt);
  }
}

TEST(ReadWholeFileTest, APipeIsRefusedWithoutWaiting) {
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ReadWholeFile(fifo, 1000), std::nullopt);
  EXPECT_FALSE(IsRegularFile(fifo));
}

TEST(FileQueriesTest, RegularFilesAndLengths) {
  TempDir dir;
  const std::string path = dir.File("a.txt");
  WriteBytes(path, "12345");
  std::filesystem::create_symlink(path, dir.File("link"));
  EXPECT_TRUE(IsRegularFile(path));
  EXPECT_TRUE(IsRegularFile(dir.File("link")));
  EXPECT_FALSE(IsRegularFile(dir.path()));
  EXPECT_FALSE(IsRegularFile(dir.File("missing")));
  EXPECT_FALSE(IsRegularFile("/dev/null"));
  EXPECT_EQ(FileLength(path), 5u);
  EXPECT_EQ(FileLength(dir.File("missing")), std::nullopt);
}

TEST(FileQueriesTest, DeleteAndRename) {
  TempDir dir;
  const std::string a = dir.File("a.txt");
  const std::string b = dir.File("b.txt");
  WriteBytes(a, "A");
  ASSERT_TRUE(RenameFile(a, b).ok());
  EXPECT_FALSE(Exists(a));
  EXPECT_EQ(ReadBytes(b), "A");
  EXPECT_EQ(RenameFile(a, b).code(), ENOENT);
  ASSERT_TRUE(DeleteFile(b).ok());
  EXPECT_FALSE(Exists(b));
  const Status s = DeleteFile(b);
  EXPECT_EQ(s.code(), ENOENT);
  EXPECT_EQ(s.message(), b + ": No such file or directory");
}

TEST(SameFileTest, FollowsHardAndSymbolicLinks) {
  TempDir dir;
  const std::string a = dir.File("a.dat");
  WriteBytes(a, "x");
  WriteBytes(dir.File("other.dat"), "x");
  std::filesystem::create_hard_link(a, dir.File("hard.dat"));
  std::filesystem::create_symlink(a, dir.File("soft.dat"));
  EXPECT_TRUE(SameFile(a, a));
  EXPECT_TRUE(SameFile(a, dir.File("hard.dat")));
  EXPECT_TRUE(SameFile(dir.File("soft.dat"), a));
  EXPECT_TRUE(SameFile(a, dir.File("./a.dat")));
  EXPECT_FALSE(SameFile(a, dir.File("other.dat")));
  EXPECT_FALSE(SameFile(a, dir.File("missing.dat")));
  EXPECT_FALSE(SameFile(dir.File("missing.dat"), dir.File("missing.dat")));
}

TEST(OutputFileTest, CreateMakesAPrivateFile) {
  TempDir dir;
  const std::string path = dir.File("out.txt");
  OutputFile out;
  ASSERT_TRUE(out.Open(path, OutputMode::kCreate).ok());
  EXPECT_TRUE(out.is_open());
  ASSERT_TRUE(out.Write("hello\r\n").ok());
  ASSERT_TRUE(out.Write("").ok());
  ASSERT_TRUE(out.Write("world\r\n").ok());
  ASSERT_TRUE(out.Close().ok());
  EXPECT_FALSE(out.is_open());
  EXPECT_EQ(ReadBytes(path), "hello\r\nworld\r\n");
  EXPECT_EQ(FileMode(path), 0600);
  EXPECT_TRUE(out.Close().ok());  // closing twice does nothing
}

TEST(OutputFileTest, CreateEmptiesAnExistingFile) {
  TempDir dir;
  const std::string path = dir.File("out.txt");
  WriteBytes(path, "old contents that are longer");
  OutputFile out;
  ASSERT_TRUE(out.Open(path, OutputMode::kCreate).ok());
  ASSERT_TRUE(out.Write("new").ok());
  ASSERT_TRUE(out.Close().ok());
  EXPECT_EQ(ReadBytes(path), "new");
}

TEST(OutputFileTest, AppendWritesAfterTheEnd) {
  TempDir dir;
  const std::string path = dir.File("out.txt");
  WriteBytes(path, "abc\x1A");
  OutputFile out;
  ASSERT_TRUE(out.Open(path, OutputMode::kAppend).ok());
  ASSERT_TRUE(out.Write("de").ok());
  ASSERT_TRUE(out.Close().ok());
  EXPECT_EQ(ReadBytes(path), "abc\x1A" "de");

  const std::string fresh = dir.File("fresh.txt");
  ASSERT_TRUE(out.Open(fresh, OutputMode::kAppend).ok());
  ASSERT_TRUE(out.Write("x").ok());
  ASSERT_TRUE(out.Close().ok());
  EXPECT_EQ(ReadBytes(fresh), "x");
  EXPECT_EQ(FileMode(fresh), 0600);
}

TEST(OutputFileTest, AppendBeforeCtrlZWritesOverAFinalCtrlZ) {
  TempDir dir;
  const std::string path = dir.File("out.txt");
  struct Case {
    std::string before, written, after;
  };
  const Case cases[] = {
      {"abc\x1A", "de", "abcde"},
      {"abc", "de", "abcde"},
      {"a\x1A" "b", "c", "a\x1A" "bc"},  // only a last byte counts
      {"abc\x1A\x1A", "d", "abc\x1A" "d"},
      {"abc\x1A", "", "abc\x1A"},  // nothing written: the Ctrl-Z stays
      {"\x1A", "x", "x"},
      {"", "x", "x"},
  };
  for (const Case& c : cases) {
    WriteBytes(path, c.before);
    OutputFile out;
    ASSERT_TRUE(out.Open(path, OutputMode::kAppendBeforeCtrlZ).ok());
    ASSERT_TRUE(out.Write(c.written).ok());
    ASSERT_TRUE(out.Close().ok());
    EXPECT_EQ(ReadBytes(path), c.after) << c.before;
  }
  OutputFile out;
  ASSERT_TRUE(out.Open(dir.File("new.txt"), OutputMode::kAppendBeforeCtrlZ).ok());
  ASSERT_TRUE(out.Write("n").ok());
  ASSERT_TRUE(out.Close().ok());
  EXPECT_EQ(ReadBytes(dir.File("new.txt")), "n");
}

TEST(OutputFileTest, AppendBeforeCtrlZToAWriteOnlyFileAppends) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempDir dir;
  const std::string path = dir.File("wo.txt");
  WriteBytes(path, "abc\x1A");
  std::filesystem::permissions(path, std::filesystem::perms::owner_write);
  OutputFile out;
  ASSERT_TRUE(out.Open(path, OutputMode::kAppendBeforeCtrlZ).ok());
  ASSERT_TRUE(out.Write("d").ok());
  ASSERT_TRUE(out.Close().ok());
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  EXPECT_EQ(ReadBytes(path), "abc\x1A" "d");
}

TEST(OutputFileTest, LargeOutputArrivesWhole) {
  TempDir dir;
  const std::string path = dir.File("big.txt");
  std::string expected;
  OutputFile out;
  ASSERT_TRUE(out.Open(path, OutputMode::kCreate).ok());
  for (int i = 0; i < 3000; ++i) {
    const std::string piece(static_cast<size_t>(i % 97 + (i % 500 == 0 ? 70000 : 0)),
                            static_cast<char>('a' + i % 26));
    expected += piece;
    ASSERT_TRUE(out.Write(piece).ok());
  }
  ASSERT_TRUE(out.Close().ok());
  EXPECT_EQ(ReadBytes(path), expected);
}

TEST(OutputFileTest, FirstWriteFailureSticksAndIsReportedAtClose) {
  TempDir dir;
  const std::string path = dir.File("out.txt");
  OutputFile out;
  ASSERT_TRUE(out.Open(path, OutputMode::kCreate).ok());
  FaultPlan plan;
  plan.CountOnly({FileOp::kWrite});
  plan.FailOnce(1, ENOSPC);
  ASSERT_TRUE(out.Write("buffered").ok());
  const Status s = out.Close();
  EXPECT_EQ(s.code(), ENOSPC);
  EXPECT_EQ(s.message(), path + ": No space left on device");
}

TEST(OutputFileTest, WritesAfterAFailureAreRefused) {
  TempDir dir;
  OutputFile out;
  ASSERT_TRUE(out.Open(dir.File("out.txt"), OutputMode::kCreate).ok());
  FaultPlan plan;
  plan.CountOnly({FileOp::kWrite});
  plan.FailOnce(1, EIO);
  EXPECT_EQ(out.Write(std::string(100000, 'x')).code(), EIO);
  EXPECT_EQ(out.Write("y").code(), EIO);
  EXPECT_EQ(out.Close().code(), EIO);
  EXPECT_EQ(plan.count(), 1u);
}

TEST(OutputFileTest, FailedCloseIsReported) {
  TempDir dir;
  OutputFile out;
  ASSERT_TRUE(out.Open(dir.File("out.txt"), OutputMode::kCreate).ok());
  FaultPlan plan;
  plan.CountOnly({FileOp::kClose});
  plan.FailOnce(1, EIO);
  EXPECT_EQ(out.Close().code(), EIO);
  EXPECT_FALSE(out.is_open());
}

TEST(OutputFileTest, FailedOpenWritesNothing) {
  TempDir dir;
  OutputFile out;
  const Status s = out.Open(dir.File("missing/out.txt"), OutputMode::kCreate);
  EXPECT_EQ(s.code(), ENOENT);
  EXPECT_FALSE(out.is_open());
  EXPECT_FALSE(out.Write("x").ok());
  EXPECT_TRUE(out.Close().ok());
  EXPECT_FALSE(out.Open(dir.path(), OutputMode::kCreate).ok());
}

TEST(OutputFileTest, DevicesTakeTheirBytesInOrder) {
  OutputFile out;
  ASSERT_TRUE(out.Open("/dev/null", OutputMode::kAppendBeforeCtrlZ).ok());
  ASSERT_TRUE(out.Write("discarded").ok());
  EXPECT_TRUE(out.Close().ok());
}

TEST(OutputFileTest, NamesAreTheSystemsOwnBytes) {
  TempDir dir;
  for (const std::string name : {"café.txt", "x€y.txt", "\xFF\xFE.txt"}) {
    OutputFile out;
    ASSERT_TRUE(out.Open(dir.File(name), OutputMode::kCreate).ok()) << name;
    ASSERT_TRUE(out.Close().ok());
    EXPECT_TRUE(Exists(dir.File(name))) << name;
    EXPECT_TRUE(IsRegularFile(dir.File(name))) << name;
  }
}

}  // namespace
}  // namespace platform
