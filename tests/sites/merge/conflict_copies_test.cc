// The conflict copies of each sync tool are told by their names, found by
// listing the data file's folder, and nothing else is taken for one.
#include "sites/merge/conflict_copies.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/common/sealed_bytes.h"
#include "support/common/temp_dir.h"
#include "support/long_table_fixture.h"
#include "support/sites/site_file_fixture.h"

namespace sites {
namespace {

TEST(ConflictCopiesTest, EachToolsNamesAreToldAndNearMissesAreNot) {
  struct Case {
    const char* data;
    const char* candidate;
    bool copy;
    SyncTool tool;
    const char* machine = "";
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
      {"SITES.DAT", "SITES-LAPTOP.DAT", true, SyncTool::kOneDrive, "LAPTOP"},
      {"SITES.DAT", "SITES-DESKTOP-AB12CD3.DAT", true, SyncTool::kOneDrive, "DESKTOP-AB12CD3"},
      {"sites.dat", "sites-annsPC2.dat", true, SyncTool::kOneDrive, "annsPC2"},
      {"SITES.DAT", "SITES (1).DAT", true, SyncTool::kOneDrive},
      {"SITES.DAT", "SITES (12).DAT", true, SyncTool::kOneDrive},
      {"SITES", "SITES-LAPTOP", true, SyncTool::kOneDrive, "LAPTOP"},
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
      // OneDrive's forms, nearly: no computer, a name Windows refuses, no
      // number, a number of another form, the extension changed.
      {"SITES.DAT", "SITES-.DAT", false, {}},
      {"SITES.DAT", "SITES--LAPTOP.DAT", false, {}},
      {"SITES.DAT", "SITES-LAP TOP.DAT", false, {}},
      {"SITES.DAT", "SITES-LAPTOP.2.DAT", false, {}},
      {"SITES.DAT", "SITES-LAPTOP_1.DAT", false, {}},
      {"SITES.DAT", "SITES ().DAT", false, {}},
      {"SITES.DAT", "SITES (0).DAT", false, {}},
      {"SITES.DAT", "SITES (x).DAT", false, {}},
      {"SITES.DAT", "SITES(1).DAT", false, {}},
      {"SITES.DAT", "SITES-LAPTOP.DAT.old", false, {}},
      {"SITES.DAT", "SITES-LAPTOP.TXT", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.candidate);
    SyncTool tool{};
    std::string machine = "left over";
    EXPECT_EQ(IsConflictCopyName(c.data, c.candidate, &tool, &machine), c.copy);
    if (c.copy) {
      EXPECT_EQ(tool, c.tool);
      EXPECT_EQ(machine, c.machine);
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

TEST(ConflictCopiesTest, OneDrivesNamesAreCopiesOnlyWhenTheyReadAsADataFile) {
  testing_support::TempDir dir;
  const std::string data = dir.File("SITES.DAT");
  const std::string dos = testing_support::TableBytes({{"mail", "https://m"}, {"bank"}});
  testing_support::WriteBytes(data, dos);
  // Copies: DOS records, an encrypted file, a long-field file.
  testing_support::WriteBytes(dir.File("SITES-LAPTOP.DAT"), dos);
  testing_support::WriteBytes(dir.File("SITES (1).DAT"), testing_support::SealedBytes(dos));
  testing_support::WriteBytes(dir.File("SITES-WORK.DAT"),
                              testing_support::LongTableBytes(
                                  std::vector<testing_support::SiteFields>{{"mail", "https://m"}}));
  // Named alike, but no table: a person's notes, a part record, an empty
  // file, a picture's bytes of a whole record's length, a folder.
  testing_support::WriteBytes(dir.File("SITES-NOTES.DAT"), "old passwords, see the table\n");
  testing_support::WriteBytes(dir.File("SITES (2).DAT"), dos.substr(0, 300));
  testing_support::WriteBytes(dir.File("SITES-EMPTY.DAT"), "");
  testing_support::WriteBytes(dir.File("SITES-PIC.DAT"),
                              "\x89PNG\r\n\x1a\n" + std::string(184, 'x'));
  ASSERT_EQ(mkdir(dir.File("SITES-HOME.DAT").c_str(), 0700), 0);
  std::vector<ConflictCopy> copies;
  ASSERT_TRUE(FindConflictCopies(data, &copies).ok());
  EXPECT_EQ(copies, (std::vector<ConflictCopy>{
                        {dir.File("SITES (1).DAT"), SyncTool::kOneDrive, ""},
                        {dir.File("SITES-LAPTOP.DAT"), SyncTool::kOneDrive, "LAPTOP"},
                        {dir.File("SITES-WORK.DAT"), SyncTool::kOneDrive, "WORK"}}));
  EXPECT_TRUE(ReadsAsDataFile(data));
  EXPECT_FALSE(ReadsAsDataFile(dir.File("SITES-NOTES.DAT")));
  EXPECT_FALSE(ReadsAsDataFile(dir.File("gone.DAT")));
}

}  // namespace
}  // namespace sites
