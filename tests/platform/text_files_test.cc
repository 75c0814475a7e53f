#include "platform/text_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/fault_injection.h"
#include "support/common/temp_dir.h"

namespace platform {
namespace {

using testing_support::Exists;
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

}  // namespace
}  // namespace platform
