// The data file under other programs: RecordFile tells whether its name still
// stands for the file it holds, takes up a replacement, and removes only what
// is its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/atomic_replace.h"
#include "platform/record_file.h"
#include "support/common/temp_dir.h"

namespace platform {
namespace {

using testing_support::Exists;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

std::string Record(char fill) { return std::string(kRecordSize, fill); }

bool Replaced(RecordFile& file) {
  bool replaced = true;
  EXPECT_TRUE(file.CheckCurrent(&replaced).ok());
  return replaced;
}

// Another program's save: a new file written beside the name and renamed
// over it.
void RenameNewFileOver(const std::string& path, const std::string& bytes) {
  WriteBytes(path + ".new", bytes);
  std::filesystem::rename(path + ".new", path);
}

TEST(RecordFileIdentityTest, WhatTheFileItselfDoesIsNoChange) {
  TempDir dir;
  const std::string path = dir.File("sites.dat");
  WriteBytes(path, Record('a'));
  RecordFile file;
  ASSERT_TRUE(file.Open(path).ok());
  EXPECT_FALSE(Replaced(file));
  ASSERT_TRUE(file.WriteRecord(2, Record('b')).ok());
  EXPECT_FALSE(Replaced(file)) << "its own write";
  const std::string table = Record('c') + Record('d') + Record('e');
  ASSERT_TRUE(ReplaceRecordFile(
                  file, [&](OutputSink& out) { return out.Write(table).ok(); }, table.size())
                  .ok());
  EXPECT_FALSE(Replaced(file)) << "its own rewrite through the work file";
}

TEST(RecordFileIdentityTest, OtherProgramsChangesAreSeen) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> change;
  };
  const Case cases[] = {
      {"a new file renamed over the name",
       [](const std::string& path) { RenameNewFileOver(path, Record('x') + Record('y')); }},
      {"the same length renamed over the name",
       [](const std::string& path) { RenameNewFileOver(path, Record('x')); }},
      {"written in place despite the lock",
       [](const std::string& path) {
         std::FILE* f = std::fopen(path.c_str(), "ab");
         std::fputs("more", f);
         std::fclose(f);
       }},
      {"a link pointed at another file",
       [](const std::string& path) {
         WriteBytes(path + ".other", Record('o'));
         std::filesystem::remove(path);
         std::filesystem::create_symlink(path + ".other", path);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("sites.dat");
    WriteBytes(path, Record('a'));
    RecordFile file;
    ASSERT_TRUE(file.Open(path).ok());
    c.change(path);
    const std::string now = ReadBytes(path);
    EXPECT_TRUE(Replaced(file));

    ASSERT_TRUE(file.Reopen().ok());
    EXPECT_FALSE(Replaced(file)) << "taken up";
    EXPECT_EQ(file.Length(), now.size());
    std::string first(kRecordSize, '\0');
    ASSERT_TRUE(file.ReadRecord(1, first).ok());
    EXPECT_EQ(first, now.substr(0, kRecordSize));
    RecordFile other;
    EXPECT_EQ(other.Open(path).kind(), ErrorKind::kInUse) << "the new file is locked";
  }
}

TEST(RecordFileIdentityTest, ARemovedNameFailsTheCheck) {
  TempDir dir;
  const std::string path = dir.File("sites.dat");
  RecordFile file;
  ASSERT_TRUE(file.Open(path).ok());
  std::filesystem::remove(path);
  bool replaced = true;
  EXPECT_EQ(file.CheckCurrent(&replaced).code(), ENOENT);
  EXPECT_FALSE(replaced);
  RecordFile closed;
  EXPECT_FALSE(closed.CheckCurrent(&replaced).ok());
}

TEST(RecordFileIdentityTest, AReplacementThatCannotBeLockedLeavesTheHeldFile) {
  TempDir dir;
  const std::string path = dir.File("sites.dat");
  WriteBytes(path, Record('a'));
  RecordFile file;
  ASSERT_TRUE(file.Open(path).ok());
  RenameNewFileOver(path, Record('n'));
  RecordFile holder;  // another copy already holds the new file
  ASSERT_TRUE(holder.Open(path).ok());
  EXPECT_EQ(file.Reopen().kind(), ErrorKind::kInUse);
  std::string first(kRecordSize, '\0');
  ASSERT_TRUE(file.ReadRecord(1, first).ok());
  EXPECT_EQ(first, Record('a')) << "still the held file";
  EXPECT_TRUE(Replaced(file));
}

TEST(RecordFileIdentityTest, CloseAndRemoveTakesOnlyTheHeldFile) {
  TempDir dir;
  {
    SCOPED_TRACE("a plain name");
    const std::string path = dir.File("plain.dat");
    RecordFile file;
    ASSERT_TRUE(file.Open(path).ok());
    ASSERT_TRUE(file.CloseAndRemove().ok());
    EXPECT_FALSE(Exists(path));
    EXPECT_FALSE(file.is_open());
  }
  {
    SCOPED_TRACE("a dangling link: created at its target, the target removed");
    const std::string link = dir.File("link.dat");
    const std::string target = dir.File("target.dat");
    std::filesystem::create_symlink(target, link);
    RecordFile file;
    ASSERT_TRUE(file.Open(link).ok());
    EXPECT_TRUE(std::filesystem::is_regular_file(target));
    ASSERT_TRUE(file.CloseAndRemove().ok());
    EXPECT_FALSE(Exists(target));
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays as it was";
  }
  {
    SCOPED_TRACE("another program's file under the name");
    const std::string path = dir.File("theirs.dat");
    RecordFile file;
    ASSERT_TRUE(file.Open(path).ok());
    RenameNewFileOver(path, Record('t'));
    ASSERT_TRUE(file.CloseAndRemove().ok());
    EXPECT_EQ(ReadBytes(path), Record('t'));
  }
}

}  // namespace
}  // namespace platform
