// The conflict copies of each sync tool are told by their names, found by
// listing the data file's folder, and nothing else is taken for one.
#include "sites/conflict_copies.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/common/temp_dir.h"

namespace sites {
namespace {

TEST(ConflictCopiesTest, EachToolsNamesAreToldAndNearMissesAreNot) {
  struct Case {
    const char* data;
    const char* candidate;
    bool copy;
    SyncTool tool;
  };
  const Case cases[] = {
      {"SITES.DAT", "SITES.sync-conflict-20261231-101500-ABCDEFG.DAT", true, SyncTool::kSyncthing},
      {"SITES.DAT", "SITES (conflicted copy 2026-12-31 101500).DAT", true, SyncTool::kNextcloud},
      {"SITES.DAT", "SITES_conflict-20261231-101500.DAT", true, SyncTool::kOwnCloudOld},
      {"SITES.DAT", "SITES (Machine's conflicted copy 2026-12-31).DAT", true, SyncTool::kDropbox},
      {"SITES.DAT", "SITES (Ann\xE2\x80\x99s laptop's conflicted copy 2026-12-31 (2)).DAT", true,
       SyncTool::kDropbox},
      {"SITES.DAT", "SITES (SFConflict ann@example.org 2026-12-31-10-15-00).DAT", true,
       SyncTool::kSeafile},
      {"my sites", "my sites.sync-conflict-20261231-101500-ABCDEFG", true, SyncTool::kSyncthing},
      {"a.b.dat", "a.b.sync-conflict-20261231-101500-Z2Z2Z2Z.dat", true, SyncTool::kSyncthing},
      {".sites", ".sites.sync-conflict-20261231-101500-ABCDEFG", true, SyncTool::kSyncthing},
      // Not copies: another file's, the letter case changed, a date or id
      // of the wrong form, text after the mark, the data file itself.
      {"SITES.DAT", "OTHER.sync-conflict-20261231-101500-ABCDEFG.DAT", false, {}},
      {"SITES.DAT", "sites.sync-conflict-20261231-101500-ABCDEFG.DAT", false, {}},
      {"SITES.DAT", "SITES.sync-conflict-2026123-101500-ABCDEFG.DAT", false, {}},
      {"SITES.DAT", "SITES.sync-conflict-20261231-101500-abcdefg.DAT", false, {}},
      {"SITES.DAT", "SITES.sync-conflict-20261231-101500-ABCDEFG.DAT.old", false, {}},
      {"SITES.DAT", "SITES (conflicted copy 2026-12-31).DAT", false, {}},
      {"SITES.DAT", "SITES ('s conflicted copy 2026-12-31).DAT", false, {}},
      {"SITES.DAT", "SITES (Machine's conflicted copy 2026-12-31 (x)).DAT", false, {}},
      {"SITES.DAT", "SITES (SFConflict  2026-12-31-10-15-00).DAT", false, {}},
      {"SITES.DAT", "SITES.DAT", false, {}},
      {"SITES.DAT", "SITES.DAT.old", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.candidate);
    SyncTool tool{};
    EXPECT_EQ(IsConflictCopyName(c.data, c.candidate, &tool), c.copy);
    if (c.copy) {
      EXPECT_EQ(tool, c.tool);
    }
  }
}

TEST(ConflictCopiesTest, TheFolderIsListedAndOnlyFilesAreCopies) {
  testing_support::TempDir dir;
  const std::string data = dir.File("SITES.DAT");
  testing_support::WriteBytes(data, "");
  // A name a shell would take for a pattern is a name like any other.
  for (const char* name : {"SITES (conflicted copy 2026-12-31 101500).DAT",
                           "SITES.sync-conflict-20261231-101500-ABCDEFG.DAT", "SITES.DAT.old",
                           "SITES (Machine's conflicted copy 2026-12-31).DAT", "*.DAT"}) {
    testing_support::WriteBytes(dir.File(name), "x");
  }
  ASSERT_EQ(mkdir(dir.File("SITES.sync-conflict-20261231-101501-ABCDEFG.DAT").c_str(), 0700), 0);
  std::vector<ConflictCopy> copies;
  ASSERT_TRUE(FindConflictCopies(data, &copies).ok());
  EXPECT_EQ(
      copies,
      (std::vector<ConflictCopy>{
          {dir.File("SITES (Machine's conflicted copy 2026-12-31).DAT"), SyncTool::kDropbox},
          {dir.File("SITES (conflicted copy 2026-12-31 101500).DAT"), SyncTool::kNextcloud},
          {dir.File("SITES.sync-conflict-20261231-101500-ABCDEFG.DAT"), SyncTool::kSyncthing}}));

  // A bare name looks in the current folder and gives bare names.
  testing_support::ScopedChdir in(dir.path());
  ASSERT_TRUE(FindConflictCopies("SITES.DAT", &copies).ok());
  ASSERT_EQ(copies.size(), 3u);
  EXPECT_EQ(copies[2].name, "SITES.sync-conflict-20261231-101500-ABCDEFG.DAT");
  EXPECT_FALSE(FindConflictCopies(dir.File("gone/SITES.DAT"), &copies).ok());
  EXPECT_TRUE(copies.empty());
}

}  // namespace
}  // namespace sites
