#include "platform/directory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/fault_injection.h"
#include "support/common/temp_dir.h"

namespace platform {
namespace {

using testing_support::TempDir;
using testing_support::WriteBytes;

TEST(MatchesMaskTest, DosWildcards) {
  struct Case {
    const char* name;
    const char* mask;
    bool matches;
  };
  const Case cases[] = {
      {"sites.dat", "*.DAT", true},
      {"SITES.DAT", "*.dat", true},
      {"Sites.Dat", "*.DAT", true},
      {"sites.dat.bak", "*.DAT", false},
      {"sites.txt", "*.DAT", false},
      {".dat", "*.DAT", true},
      {"a.txt", "*.*", true},
      {"README", "*.*", true},
      {"README", "*", true},
      {"", "*", true},
      {"abc", "", false},
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"x.dat", "?.dat", true},
      {"xy.dat", "?.dat", false},
      {"aXbXc", "a*b*c", true},
      {"abcbd", "a*bd", true},
      {"abcbe", "a*bd", false},
      {"*ab", "*b", true},
      {"linkvlt.dat", "LINKVLT.DAT", true},
      {"caf\x82.txt", "CAF\x90.TXT", true},  // é and É
      {"caf\x82.txt", "caf?.txt", true},
      {"data", "*.DAT", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " / " << c.mask;
  }
}

TEST(ListDirectoryTest, FoldersFirstThenFilesByName) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  std::filesystem::create_directory(dir.File("Alpha"));
  std::filesystem::create_directory_symlink(dir.File("sub"), dir.File("linkdir"));
  for (const char* name :
       {"b.dat", "A.txt", "c.DAT", "café.txt", "€uro.txt", "B.dat", "\xFF\xFEx.dat"}) {
    WriteBytes(dir.File(name), "x");
  }
  std::filesystem::create_symlink(dir.File("b.dat"), dir.File("linkfile"));
  std::vector<DirEntry> entries;
  ASSERT_TRUE(ListDirectory(dir.path(), &entries).ok());
  // Every name is listed in its own bytes; the shown form is CP437 with '?'
  // for what CP437 lacks, and the order follows the shown form.
  const std::vector<DirEntry> expected = {
      {"..", "..", true},
      {"Alpha", "Alpha", true},
      {"linkdir", "linkdir", true},
      {"sub", "sub", true},
      {"\xFF\xFEx.dat", "??x.dat", false},
      {"€uro.txt", "?uro.txt", false},
      {"A.txt", "A.txt", false},
      {"B.dat", "B.dat", false},
      {"b.dat", "b.dat", false},
      {"c.DAT", "c.DAT", false},
      {"café.txt", "caf\x82.txt", false},
      {"linkfile", "linkfile", false},
  };
  EXPECT_EQ(entries, expected);
}

TEST(ListDirectoryTest, TheRootHasNoParent) {
  std::vector<DirEntry> entries;
  ASSERT_TRUE(ListDirectory("/", &entries).ok());
  ASSERT_FALSE(entries.empty());
  for (const DirEntry& e : entries) EXPECT_NE(e.name, "..");
  EXPECT_TRUE(entries.front().is_directory);
}

TEST(ListDirectoryTest, AnEmptyFolderHoldsOnlyItsParent) {
  TempDir dir;
  std::vector<DirEntry> entries;
  ASSERT_TRUE(ListDirectory(dir.path(), &entries).ok());
  EXPECT_EQ(entries, (std::vector<DirEntry>{{"..", "..", true}}));
}

TEST(ListDirectoryTest, FailuresGiveNoEntries) {
  TempDir dir;
  std::vector<DirEntry> entries = {{"stale", "stale", false}};
  const Status s = ListDirectory(dir.File("missing"), &entries);
  EXPECT_EQ(s.code(), ENOENT);
  EXPECT_TRUE(entries.empty());
  WriteBytes(dir.File("file"), "x");
  EXPECT_EQ(ListDirectory(dir.File("file"), &entries).code(), ENOTDIR);
  FaultPlan plan;
  plan.FailOnce(1, EIO);
  EXPECT_EQ(ListDirectory(dir.path(), &entries).code(), EIO);
  EXPECT_TRUE(entries.empty());
}

TEST(ListDirectoryTest, FoldersAreOpenedByTheirOwnBytes) {
  TempDir dir;
  for (const char* folder : {"café", "ł€",
                             "\xFF"
                             "bad"}) {
    std::filesystem::create_directory(dir.File(folder));
    WriteBytes(dir.File(std::string(folder) + "/in.dat"), "x");
    std::vector<DirEntry> entries;
    ASSERT_TRUE(ListDirectory(dir.File(folder), &entries).ok()) << folder;
    ASSERT_EQ(entries.size(), 2u) << folder;
    EXPECT_EQ(entries[1].name, "in.dat");
  }
}

TEST(PathTest, JoinPath) {
  EXPECT_EQ(JoinPath("/a", "b.dat"), "/a/b.dat");
  EXPECT_EQ(JoinPath("/a/", "b.dat"), "/a/b.dat");
  EXPECT_EQ(JoinPath("/", "b.dat"), "/b.dat");
  EXPECT_EQ(JoinPath("", "b.dat"), "b.dat");
  EXPECT_EQ(JoinPath("/a", "/c/b.dat"), "/c/b.dat");
  EXPECT_EQ(JoinPath("rel", "b.dat"), "rel/b.dat");
}

TEST(PathTest, ParentDirectory) {
  EXPECT_EQ(ParentDirectory("/a/b"), "/a");
  EXPECT_EQ(ParentDirectory("/a/b/"), "/a");
  EXPECT_EQ(ParentDirectory("/a//b"), "/a");
  EXPECT_EQ(ParentDirectory("/a"), "/");
  EXPECT_EQ(ParentDirectory("/"), "/");
  EXPECT_EQ(ParentDirectory("a"), ".");
  EXPECT_EQ(ParentDirectory("a/b"), "a");
}

TEST(PathTest, AbsolutePath) {
  EXPECT_EQ(AbsolutePath("/a/b"), "/a/b");
  EXPECT_EQ(AbsolutePath("/a/./b/"), "/a/b");
  EXPECT_EQ(AbsolutePath("/a/../b"), "/b");
  EXPECT_EQ(AbsolutePath("/../.."), "/");
  EXPECT_EQ(AbsolutePath("//a///b"), "/a/b");
  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(AbsolutePath("x.dat"), cwd + "/x.dat");
  EXPECT_EQ(AbsolutePath("."), cwd);
  EXPECT_EQ(AbsolutePath(""), cwd);
}

TEST(PathTest, CurrentDirectory) {
  EXPECT_EQ(CurrentDirectory(), std::filesystem::current_path().string());
  TempDir dir;
  for (const char* folder : {"café", "ł€",
                             "\xFF"
                             "bad"}) {
    std::filesystem::create_directory(dir.File(folder));
    std::string now;
    {
      testing_support::ScopedChdir in_dir(dir.File(folder));
      now = CurrentDirectory();
    }
    EXPECT_EQ(now, std::filesystem::canonical(dir.path()).string() + "/" + folder);
  }
}

}  // namespace
}  // namespace platform
