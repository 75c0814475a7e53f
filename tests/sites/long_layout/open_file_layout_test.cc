// Turning the open DOS file long: the sites come over exactly, with their
// places and marks; a sealed file stays sealed under its passphrase; the
// old file is kept as the recovery copy; and any failure, another program's
// change among them, leaves the file and the state in the DOS layout as
// they were.
#include "sites/long_layout/open_file_layout.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/fault_injection.h"
#include "platform/sealed_file.h"
#include "platform/work_file.h"
#include "sites/backup.h"
#include "sites/data_file.h"
#include "sites/deletion.h"
#include "sites/long_layout/layout_conversion.h"
#include "sites/long_layout/long_table.h"
#include "sites/site_table.h"
#include "support/common/sealed_bytes.h"
#include "support/sites/site_file_fixture.h"

namespace sites {
namespace {

using testing_support::Exists;
using testing_support::ReadBytes;
using testing_support::TableBytes;
using testing_support::WriteBytes;

// Code page 437 bytes of every kind: controls, a NUL, bytes above 127,
// leading spaces, an empty site.
std::string DosBytes() {
  std::string dos = TableBytes({{"alpha", "https://a.example/", "web", "ann", "pw", "note"},
                                {"", "", "", "", "", ""},
                                {"\x84rger \x01", "  lead", "\xff", "\x1b", "p\x7f", "\xe0\xe1"}});
  dos[2 * 192 + 20] = '\0';
  return dos;
}

class OpenFileLayoutTest : public testing_support::SiteFileTest,
                           public ::testing::WithParamInterface<bool> {
 protected:
  bool Sealed() const { return GetParam(); }

  // The data file laid down anew as `records` (sealed when the test says)
  // and opened, with site 3 marked.
  void LayDown(const std::string& records) {
    CloseDataFile(state);
    std::remove(RecoveryCopyName(state).c_str());
    std::remove(dir.File(platform::kWorkFileName).c_str());
    WriteBytes(state.data_file_name, Sealed() ? testing_support::SealedBytes(records) : records);
    old_file = ReadBytes(state.data_file_name);
    ASSERT_TRUE(Open().ok());
    ASSERT_EQ(state.layout, Layout::kDos);
    state.marks.Clear();
    state.marks.Toggle(3);
  }

  // Opens the data file as the program does: a sealed one with its passphrase.
  platform::Status Open() {
    if (!Sealed()) return ReopenDataFile(state);
    auto file = std::make_unique<platform::SealedFile>(platform::SealPolicy::Quick());
    if (platform::Status s = file->Open(state.data_file_name); !s.ok()) return s;
    const std::string pass = testing_support::kTestPassphrase;
    platform::SecureBytes secret(pass.size());
    std::memcpy(secret.data(), pass.data(), pass.size());
    if (platform::Status s = file->Unseal(secret); !s.ok()) return s;
    return OpenSealedDataFile(state, std::move(file));
  }

  // The table the data file holds now, as the bytes of a long file.
  std::string TableOnDisk() const {
    const std::string bytes = ReadBytes(state.data_file_name);
    if (!Sealed()) return bytes;
    EXPECT_TRUE(testing_support::LooksSealed(bytes)) << "the encrypted file became plain";
    return testing_support::UnsealedBytes(bytes).value_or("(does not open)");
  }

  // The file's table parsed as the long layout; false when it is not one.
  bool ReadLong(LongTable* table) const {
    const std::string bytes = TableOnDisk();
    return ParseLongTable({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                          "SITES.DAT", table)
        .ok();
  }

  void ExpectTurned(const std::string& records) {
    LongTable table;
    ASSERT_TRUE(ReadLong(&table));
    std::string back;
    std::vector<DosMisfit> misfits;
    LongTableToDos(table, &back, &misfits);
    EXPECT_TRUE(misfits.empty());
    EXPECT_TRUE(back == records) << "the way back is not byte for byte";
    EXPECT_EQ(state.layout, Layout::kLong);
    EXPECT_EQ(state.record_count, static_cast<int>(records.size() / 192));
    EXPECT_EQ(state.long_table.size(), table.sites.size());
    for (size_t i = 0; i < table.sites.size(); ++i) {
      EXPECT_EQ(LongSiteFromView(state.long_table.Site(i)).fields, table.sites[i].fields);
      EXPECT_EQ(state.long_table.Site(i).id, table.sites[i].id);
    }
  }

  void ExpectStillDos() {
    EXPECT_TRUE(ReadBytes(state.data_file_name) == old_file) << "the file was changed";
    EXPECT_EQ(state.layout, Layout::kDos);
    EXPECT_TRUE(state.long_table.empty());
    EXPECT_EQ(state.record_count, 3);
  }

  std::string old_file;
};

TEST_P(OpenFileLayoutTest, SitesComeOverExactlyWithTheirMarksAndTheOldFileIsKept) {
  const std::string records = DosBytes();
  LayDown(records);
  std::string kept;
  const platform::Status turned = TurnOpenFileLong(state, &kept);
  ASSERT_TRUE(turned.ok()) << turned.message();
  ExpectTurned(records);
  EXPECT_TRUE(state.marks.IsMarked(3));
  EXPECT_FALSE(state.marks.IsMarked(1) || state.marks.IsMarked(2));
  EXPECT_EQ(state.data_file->sealed(), Sealed());
  EXPECT_EQ(kept, RecoveryCopyName(state));
  EXPECT_TRUE(ReadBytes(kept) == old_file) << "the recovery copy is the file as it lay";
  EXPECT_FALSE(Exists(dir.File(platform::kWorkFileName)));

  // The sites read as long sites now, and differ in their ids.
  Site third(Layout::kDos);
  ASSERT_TRUE(ReadSite(state, 3, &third));
  EXPECT_EQ(third.layout, Layout::kLong);
  EXPECT_EQ(third.Text(Field::kAddress), "  lead");
  EXPECT_NE(state.long_table.Site(0).id, state.long_table.Site(1).id);

  // A second turn is refused and writes nothing.
  const std::string long_file = ReadBytes(state.data_file_name);
  const platform::Status again = TurnOpenFileLong(state);
  EXPECT_EQ(again.kind(), platform::ErrorKind::kRefused);
  EXPECT_TRUE(ReadBytes(state.data_file_name) == long_file);

  // The table goes on taking changes as a long file; a fresh open reads it.
  Site changed = SiteAt(state, 1);
  changed.Text(Field::kPassword) = "correct-horse-battery-staple";
  ASSERT_TRUE(WriteSite(state, 1, changed).ok());
  CloseDataFile(state);
  ASSERT_TRUE(Open().ok());
  EXPECT_EQ(state.layout, Layout::kLong);
  EXPECT_EQ(state.record_count, 3);
  EXPECT_EQ(SiteAt(state, 1).Text(Field::kPassword), "correct-horse-battery-staple");
}

TEST_P(OpenFileLayoutTest, AnEmptyFileTurnsWithoutACopyAndStrayBytesAreKeptInOne) {
  LayDown("");
  ASSERT_TRUE(TurnOpenFileLong(state).ok());
  ExpectTurned("");
  EXPECT_FALSE(Exists(RecoveryCopyName(state)));

  if (Sealed()) return;  // a sealed file holds whole records only
  // Eight bytes past the last whole site: the site turns, the bytes live on
  // in the copy of the file as it lay.
  std::string records = TableBytes({{"one"}});
  LayDown(records + "12345678");
  ASSERT_TRUE(TurnOpenFileLong(state).ok());
  ExpectTurned(records);
  EXPECT_EQ(ReadBytes(RecoveryCopyName(state)), records + "12345678");
}

TEST_P(OpenFileLayoutTest, AFileAnotherProgramReplacedIsNotTurned) {
  LayDown(DosBytes());
  const std::string theirs =
      Sealed() ? testing_support::SealedBytes(TableBytes({{"theirs"}})) : TableBytes({{"theirs"}});
  const std::string aside = dir.File("THEIRS.DAT");
  WriteBytes(aside, theirs);
  ASSERT_EQ(std::rename(aside.c_str(), state.data_file_name.c_str()), 0);
  const platform::Status turned = TurnOpenFileLong(state);
  EXPECT_EQ(turned.kind(), platform::ErrorKind::kReplaced) << turned.message();
  EXPECT_TRUE(ReadBytes(state.data_file_name) == theirs);
  EXPECT_EQ(state.layout, Layout::kDos);
  EXPECT_FALSE(Exists(RecoveryCopyName(state))) << "a copy of another program's table";
}

// Each file operation of the turn failing in turn, once and for good: the
// turn either succeeded (the file and the state long) or left both DOS, the
// file byte for byte and the marks as they were; a DOS change still works.
TEST_P(OpenFileLayoutTest, EveryFailureLeavesTheDosFileOrTheLongOne) {
  const std::string records = DosBytes();
  LayDown(records);
  uint64_t operations = 0;
  {
    platform::FaultPlan plan;
    ASSERT_TRUE(TurnOpenFileLong(state).ok());
    operations = plan.count();
  }
  ExpectTurned(records);
  ASSERT_GT(operations, 0u);
  int kept_old = 0;
  for (uint64_t k = 1; k <= operations; ++k) {
    for (const bool lasting : {false, true}) {
      SCOPED_TRACE((lasting ? "FailFrom " : "FailOnce ") + std::to_string(k) + " of " +
                   std::to_string(operations));
      LayDown(records);
      platform::Status turned;
      {
        platform::FaultPlan plan;
        if (lasting) {
          plan.FailFrom(k, ENOSPC);
        } else {
          plan.FailOnce(k, EIO);
        }
        turned = TurnOpenFileLong(state);
        EXPECT_GT(plan.faults_injected(), 0u);
      }
      if (turned.ok() || turned.kind() == platform::ErrorKind::kNotDurable) {
        ExpectTurned(records);
      } else {
        ++kept_old;
        ExpectStillDos();
        EXPECT_TRUE(state.marks.IsMarked(3) && !state.marks.IsMarked(1));
        Site first = SiteAt(state, 1);
        EXPECT_EQ(first.layout, Layout::kDos);
        first.Text(Field::kSiteName) = "renamed";
        EXPECT_TRUE(WriteSite(state, 1, first).ok()) << "the DOS file no longer takes changes";
        EXPECT_EQ(SiteAt(state, 1).Text(Field::kSiteName), "renamed");
      }
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(kept_old, 0);
}

// Stopped dead at each file operation of the turn, as by a power cut, in a
// child process: the file holds the DOS table or the long one, never less.
TEST_P(OpenFileLayoutTest, AStopAtAnyOperationLeavesTheOldFileOrTheNewOne) {
  const std::string records = DosBytes();
  LayDown(records);
  uint64_t operations = 0;
  {
    platform::FaultPlan plan;
    ASSERT_TRUE(TurnOpenFileLong(state).ok());
    operations = plan.count();
  }
  int stopped_old = 0;
  int stopped_new = 0;
  for (uint64_t k = 1; k <= operations; ++k) {
    SCOPED_TRACE("stopped at " + std::to_string(k) + " of " + std::to_string(operations));
    LayDown(records);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      platform::FaultPlan plan;
      plan.CrashAt(k);
      platform::IgnoreError(TurnOpenFileLong(state), "the child only stops");
      _exit(99);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 137) << "the turn ended before its operation " << k;
    CloseDataFile(state);  // the child's lock went with it
    LongTable table;
    if (ReadBytes(state.data_file_name) == old_file) {
      ++stopped_old;
    } else if (ReadLong(&table)) {
      ++stopped_new;
      std::string back;
      std::vector<DosMisfit> misfits;
      LongTableToDos(table, &back, &misfits);
      EXPECT_TRUE(back == records);
    } else {
      ADD_FAILURE() << "neither the old file nor the new one";
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(stopped_old, 0);
  EXPECT_GT(stopped_new, 0) << "the rename is not the last operation";
}

// The Layout setting: a file the program makes is long when it says so;
// a file that is there keeps its layout whatever it says.
class NewFileLayoutTest : public testing_support::SiteFileTest {};

TEST_F(NewFileLayoutTest, TheLayoutSettingSaysWhatANewFileIs) {
  std::string header;
  SerializeLongTable(LongTable(), &header);
  const struct {
    const char* settings;
    Layout layout;
  } cases[] = {
      {"", Layout::kDos},
      {"[General]\r\nLayout=DOS\r\n", Layout::kDos},
      {"[General]\r\nLayout=Long\r\n", Layout::kLong},
      {"[General]\r\nLayout= LONG \r\n", Layout::kLong},
      {"[General]\r\nLayout=longer\r\n", Layout::kDos},
      {"[Other]\r\nLayout=Long\r\n", Layout::kDos},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    WriteSettings(c.settings);
    CloseDataFile(state);
    std::remove(state.data_file_name.c_str());
    ASSERT_TRUE(ReopenDataFile(state).ok());
    EXPECT_EQ(state.layout, c.layout);
    EXPECT_EQ(state.record_count, 0);
    EXPECT_TRUE(DataBytes() == (c.layout == Layout::kLong ? header : "")) << DataBytes().size();
    // The new file takes sites in its layout.
    Site site(Layout::kLong);
    site.Text(Field::kSiteName) = "\xe6\x9d\xb1";  // 東
    ASSERT_TRUE(WriteSite(state, 1, site).ok());
    CloseDataFile(state);
    ASSERT_TRUE(ReopenDataFile(state).ok());
    EXPECT_EQ(state.layout, c.layout);
    EXPECT_EQ(state.record_count, 1);
  }

  // A file that is there, even an empty one, is not laid out anew.
  WriteSettings("[General]\r\nLayout=Long\r\n");
  CloseDataFile(state);
  WriteBytes(state.data_file_name, "");
  ASSERT_TRUE(ReopenDataFile(state).ok());
  EXPECT_EQ(state.layout, Layout::kDos);
  EXPECT_EQ(DataBytes(), "");
}

// A long file of no sites that keeps tombstones is not removed as an empty
// table is: they tell a merge what was deleted.
TEST_F(NewFileLayoutTest, AnEmptyTableWithTombstonesIsKept) {
  WriteSettings("[General]\r\nLayout=Long\r\n");
  CloseDataFile(state);
  std::remove(state.data_file_name.c_str());
  ASSERT_TRUE(ReopenDataFile(state).ok());
  Site site(Layout::kLong);
  site.Text(Field::kSiteName) = "gone";
  ASSERT_TRUE(WriteSite(state, 1, site).ok());
  state.marks.Toggle(1);
  ASSERT_TRUE(DeleteRecords(state, 0).rewrite.ok());
  ASSERT_EQ(state.record_count, 0);
  CloseAndRemoveDataFile(state);
  EXPECT_TRUE(Exists(state.data_file_name));
  ASSERT_TRUE(ReopenDataFile(state).ok());
  EXPECT_EQ(state.long_table.tombstone_count(), 1u);

  // Without tombstones it goes as an empty DOS file does.
  CloseDataFile(state);
  std::remove(state.data_file_name.c_str());
  ASSERT_TRUE(ReopenDataFile(state).ok());
  CloseAndRemoveDataFile(state);
  EXPECT_FALSE(Exists(state.data_file_name));
}

INSTANTIATE_TEST_SUITE_P(PlainAndSealed, OpenFileLayoutTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? std::string("Sealed") : std::string("Plain");
                         });

}  // namespace
}  // namespace sites
