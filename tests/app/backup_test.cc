// The backup copy named by the settings: when it is made, what it holds, and
// that no spelling of the data file's own name can empty the data file.
#include "sites/backup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "listing/exchange/import_command.h"
#include "platform/fault_injection.h"
#include "platform/work_file.h"
#include "sites/data_file.h"
#include "sites/deletion.h"
#include "sites/exchange/import.h"
#include "support/site_ops_fixture.h"
#include "view/delete_sites.h"

namespace sites {
namespace {

using listing::ImportTextFile;
using view::DeleteRecords;

using testing_support::Exists;
using testing_support::FileMode;
using testing_support::ReadBytes;
using testing_support::TableBytes;
using testing_support::WriteBytes;

class BackupTest : public testing::SiteOpsTest {
 protected:
  void SetBackups(const std::string& value) {
    WriteSettings("[General]\r\nBackups=" + value + "\r\n");
  }
  const std::vector<testing_support::SiteFields> table_ = {{"one", "a"}, {"two", "b"}, {"three"}};
};

TEST_F(BackupTest, NamedFileReceivesAnExactCopy) {
  struct Case {
    const char* what;
    std::string settings;  // "" = no settings file
    std::string backup;    // the file that must hold the copy
  };
  const std::vector<Case> cases = {
      {"plain name", "[General]\r\nBackups=OLD.DAT\r\n", "OLD.DAT"},
      {"trailing space kept", "[General]\r\nBackups=OLD.DAT \r\n", "OLD.DAT "},
      {"leading space kept", "[General]\r\nBackups= OLD.DAT\r\n", " OLD.DAT"},
      {"section and key in lower case", "[general]\r\nbackups=LOW.DAT\r\n", "LOW.DAT"},
      {"path into a folder", "[General]\r\nBackups=sub/B.DAT\r\n", "sub/B.DAT"},
  };
  ASSERT_EQ(mkdir("sub", 0700), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSites(table_);
    WriteSettings(c.settings);
    EXPECT_TRUE(BackupDataFile(state).ok());
    EXPECT_EQ(ReadBytes(c.backup), TableBytes(table_));
    EXPECT_EQ(FileMode(c.backup), 0600);
  }
  EXPECT_FALSE(Exists("OLD.DAT.")) << "the name is taken as written";
}

TEST_F(BackupTest, NoBackupWithoutAUsableName) {
  struct Case {
    const char* what;
    std::string settings;
  };
  const std::vector<Case> cases = {
      {"no settings file", ""},
      {"empty value", "[General]\r\nBackups=\r\n"},
      {"space before the equals sign", "[General]\r\nBackups =OLD.DAT\r\n"},
      {"empty line after the header", "[General]\r\n\r\nBackups=OLD.DAT\r\n"},
      {"last line without a line end", "[General]\r\nBackups=OLD.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSites(table_);
    if (c.settings.empty()) {
      unlink(state.settings_files.beside_program.c_str());
    } else {
      WriteSettings(c.settings);
    }
    EXPECT_TRUE(BackupDataFile(state).ok());
    EXPECT_FALSE(Exists("OLD.DAT"));
    EXPECT_FALSE(Exists("OLD.DAT "));
    EXPECT_EQ(DataBytes(), TableBytes(table_));
  }
}

// The data file must stay the very file the program has open and locked:
// a copy that deleted and recreated it would leave later writes going to a
// file without a name.
ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(BackupTest, TheDataFileUnderAnyNameIsLeftWhole) {
  ASSERT_EQ(link("SITES.DAT", "HARD.DAT"), 0);
  ASSERT_EQ(symlink("SITES.DAT", "SOFT.DAT"), 0);
  const ino_t inode = InodeOf("SITES.DAT");
  const std::vector<std::string> names = {
      state.data_file_name,  // the exact text
      "SITES.DAT",           // relative to the current folder
      "./SITES.DAT",        "../" + dir.path().substr(dir.path().rfind('/') + 1) + "/SITES.DAT",
      "HARD.DAT",  // a hard link
      "SOFT.DAT",  // a symbolic link
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    WriteSites(table_);
    SetBackups(name);
    const platform::Status s = BackupDataFile(state);
    // The exact text means no backup; any other spelling is refused.
    EXPECT_EQ(s.ok(), name == state.data_file_name) << s.message();
    if (!s.ok()) {
      EXPECT_EQ(s.message(), name + " is the open data file; choose another name");
    }
    EXPECT_EQ(InodeOf("SITES.DAT"), inode);
    EXPECT_EQ(InodeOf("HARD.DAT"), inode);
    EXPECT_EQ(DataBytes(), TableBytes(table_));
    // What the program writes next still lands in the data file.
    state.record_buffer = testing_support::MakeSite({"edited"});
    ASSERT_TRUE(WriteRecord(state, 1).ok());
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"edited", "two", "three"}));
  }
}

TEST_F(BackupTest, ReplacesALongerOlderBackupCompletely) {
  WriteBytes("OLD.DAT", std::string(5000, 'x'));
  ASSERT_EQ(chmod("OLD.DAT", 0644), 0);
  WriteSites(table_);
  SetBackups("OLD.DAT");
  EXPECT_TRUE(BackupDataFile(state).ok());
  EXPECT_EQ(ReadBytes("OLD.DAT"), TableBytes(table_));
  EXPECT_EQ(FileMode("OLD.DAT"), 0600);
}

TEST_F(BackupTest, EmptyTableGivesAZeroLengthBackup) {
  WriteBytes("OLD.DAT", TableBytes(table_));
  SetBackups("OLD.DAT");
  EXPECT_TRUE(BackupDataFile(state).ok());
  EXPECT_TRUE(Exists("OLD.DAT"));
  EXPECT_EQ(ReadBytes("OLD.DAT"), "");
}

TEST_F(BackupTest, DamagedTailIsCopiedAsAWholeRecord) {
  // 191 bytes count as one record: the copy is 192 bytes, the last a space.
  CloseDataFile(state);
  WriteBytes(state.data_file_name, TableBytes({{"a"}}).substr(0, 191));
  ASSERT_TRUE(ReopenDataFile(state).ok());
  SetBackups("OLD.DAT");
  EXPECT_TRUE(BackupDataFile(state).ok());
  EXPECT_EQ(ReadBytes("OLD.DAT"), TableBytes({{"a"}}));
}

TEST_F(BackupTest, SettingsAreReadAtEveryBackup) {
  WriteSites(table_);
  SetBackups("FIRST.DAT");
  EXPECT_TRUE(BackupDataFile(state).ok());
  SetBackups("SECOND.DAT");
  EXPECT_TRUE(BackupDataFile(state).ok());
  EXPECT_EQ(ReadBytes("FIRST.DAT"), TableBytes(table_));
  EXPECT_EQ(ReadBytes("SECOND.DAT"), TableBytes(table_));
}

TEST_F(BackupTest, DeletionAndImportBackUpTheTableAsItWasBefore) {
  WriteBytes("IN.TXT", "new\r\n");
  struct Case {
    const char* what;
    std::function<void()> change;
    bool shows_window;  // waits for a key at its end
    bool changes_table;
  };
  // An import that takes no site makes no backup either: it changes nothing.
  const std::vector<Case> cases = {
      {"deletion", [&] { DeleteRecords(ui, state, 2); }, false, true},
      {"appending import", [&] { ImportTextFile(ui, state, "IN.TXT", kImportAppend); }, true, true},
      {"replacing import", [&] { ImportTextFile(ui, state, "IN.TXT", kImportReplace); }, true,
       true},
      {"import of a missing file", [&] { ImportTextFile(ui, state, "NONE.TXT", kImportReplace); },
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink("OLD.DAT");
    WriteSites(table_);
    SetBackups("OLD.DAT");
    if (c.shows_window) backend.PushKey(tk::kKeyEnter);
    EXPECT_TRUE(Run(c.change));
    EXPECT_EQ(Exists("OLD.DAT"), c.changes_table);
    if (c.changes_table) {
      EXPECT_EQ(ReadBytes("OLD.DAT"), TableBytes(table_));
    }
    EXPECT_EQ(DataBytes() != TableBytes(table_), c.changes_table);
  }
}

// No backup, no deletion or import: the failure is shown with the backup's
// name and the reason, the table and the old backup stay as they were.
TEST_F(BackupTest, ABackupThatCannotBeMadeStopsTheChangeItProtects) {
  WriteBytes("IN.TXT", "new\r\n");
  struct Target {
    const char* name;
    int failing_write_errno;  // 0: none injected
    const char* reason;
  };
  const Target targets[] = {
      {"no/such/folder/OLD.DAT", 0, "no/such/folder/OLD.DAT: No such file or directory"},
      {"OLD.DAT", ENOSPC, "OLD.DAT: No space left on device"},
      {"OLD.DAT", EIO, "OLD.DAT: Input/output error"},
  };
  struct Change {
    const char* what;
    std::function<void()> run;
    const char* headline;
  };
  const std::vector<Change> changes = {
      {"deletion", [&] { DeleteRecords(ui, state, 2); },
       "The backup could not be made, so nothing was deleted:"},
      {"appending import", [&] { ImportTextFile(ui, state, "IN.TXT", kImportAppend); },
       "The backup could not be made, so nothing was imported:"},
      {"replacing import", [&] { ImportTextFile(ui, state, "IN.TXT", kImportReplace); },
       "The backup could not be made, so nothing was imported:"},
  };
  for (const Target& target : targets) {
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(change.what) + " with Backups=" + target.name + ", " +
                   target.reason);
      WriteSites(table_);
      WriteBytes("OLD.DAT", "the old backup");
      SetBackups(target.name);
      std::string shot;
      SnapThenPress(&shot);
      {
        std::optional<platform::FaultPlan> plan;
        if (target.failing_write_errno != 0) {
          plan.emplace();
          plan->CountOnly({platform::FileOp::kWrite});
          plan->FailFrom(1, target.failing_write_errno);
        }
        EXPECT_TRUE(Run(change.run));
      }
      EXPECT_TRUE(Has(shot, change.headline)) << shot;
      EXPECT_TRUE(Has(shot, target.reason)) << shot;
      EXPECT_EQ(DataBytes(), TableBytes(table_));
      EXPECT_EQ(state.record_count, 3);
      EXPECT_EQ(ReadBytes("OLD.DAT"), "the old backup");
      EXPECT_FALSE(Exists(platform::kWorkFileName));
    }
  }
}

TEST_F(BackupTest, CopyDataFileRefusesTheDataFileItself) {
  WriteSites(table_);
  EXPECT_FALSE(CopyDataFile(state, "./SITES.DAT").ok());
  EXPECT_EQ(DataBytes(), TableBytes(table_));
  EXPECT_TRUE(CopyDataFile(state, "COPY.DAT").ok());
  EXPECT_EQ(ReadBytes("COPY.DAT"), TableBytes(table_));
}

TEST_F(BackupTest, RecoveryCopyKeepsTheFileAsItLiesOnTheDisk) {
  // A cut last record is kept too: the copy is of the file, not of its sites.
  const std::string bytes = TableBytes(table_) + std::string(50, 'x');
  struct Case {
    const char* what;
    std::string settings;
    std::string expected_name;
  };
  const std::vector<Case> cases = {
      {"no Backups name", "", state.data_file_name + ".old"},
      {"the Backups name", "[General]\r\nBackups=KEPT.DAT\r\n", "KEPT.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSettings(c.settings);
    CloseDataFile(state);
    WriteBytes(state.data_file_name, bytes);
    ASSERT_TRUE(ReopenDataFile(state).ok());
    std::string where;
    ASSERT_TRUE(KeepRecoveryCopy(state, &where).ok());
    EXPECT_EQ(where, c.expected_name);
    EXPECT_EQ(ReadBytes(c.expected_name), bytes);
    EXPECT_EQ(FileMode(c.expected_name), 0600);
    EXPECT_EQ(ReadBytes(state.data_file_name), bytes);
  }
}

}  // namespace
}  // namespace sites
