// Conflict copies beside the data file, as a user meets them in the
// program: offered one window each at start and after another program's
// table is taken up; "Y" merges the copy (the merge counted, the sites
// kept twice marked, the copy moved to its .old name), "N" leaves it alone
// for the rest of the run.
#include <gtest/gtest.h>

#include "support/common/sealed_bytes.h"
#include "support/program_fixture.h"
#include "toolkit/screen/keys.h"

namespace {

using testing_support::Exists;
using testing_support::ProgramTest;
using testing_support::ReadBytes;
using testing_support::SiteFields;
using testing_support::TableBytes;
using testing_support::WriteBytes;

constexpr char kSyncthing[] = "SITES.sync-conflict-20261231-101500-ABCDEFG.DAT";
constexpr char kDropbox[] = "SITES (Ann's conflicted copy 2026-12-31).DAT";

const std::vector<SiteFields> kOurs = {{"mail", "https://m", "", "ann", "pw1"},
                                       {"bank", "https://b", "", "ann", "old"}};
const std::vector<SiteFields> kCopy = {{"bank", "https://b", "", "ann", "new"},
                                       {"news", "https://n"}};

class ConflictCopyOfferTest : public ProgramTest {};

TEST_F(ConflictCopyOfferTest, EachCopyIsOfferedAtStartAndAMergedOneIsMovedAway) {
  WriteSites(kOurs);
  WriteBytes(dir.File(kDropbox), TableBytes(kCopy));
  WriteBytes(dir.File(kSyncthing), TableBytes({{"other", "https://o"}}));
  tk::Screen question, merged, list;
  backend.PushKey(tk::kKeyEnter);  // the About box
  Snapshot(&question);
  backend.PushKey('y');  // the Dropbox copy, first by name
  Snapshot(&merged);
  backend.PushKey(tk::kKeyEnter);
  backend.PushKey('n');  // the Syncthing copy stays
  backend.PushKey('l');
  Snapshot(&list);
  backend.PushKeys({tk::kKeyEsc, 'x'});
  ASSERT_EQ(RunProgram(), 0) << errors.str();

  EXPECT_NE(question.ToUtf8().find("Dropbox left a copy of the data file:"), std::string::npos)
      << question.ToUtf8();
  EXPECT_NE(question.ToUtf8().find(kDropbox), std::string::npos);
  EXPECT_NE(merged.ToUtf8().find("Merged: 1 added, 0 changed, 0 deleted, 1 kept twice."),
            std::string::npos)
      << merged.ToUtf8();
  EXPECT_EQ(ReadBytes("SITES.DAT"), TableBytes({kOurs[0], kOurs[1], kCopy[0], kCopy[1]}));
  EXPECT_EQ(ReadBytes("SITES.DAT.old"), TableBytes(kOurs));
  EXPECT_FALSE(Exists(kDropbox));
  EXPECT_EQ(ReadBytes(std::string(kDropbox) + ".old"), TableBytes(kCopy));
  EXPECT_EQ(ReadBytes(kSyncthing), TableBytes({{"other", "https://o"}}));
  // The two versions of bank are marked in the list, the others not.
  const std::string shown = list.ToUtf8();
  EXPECT_NE(shown.find("* 2 bank"), std::string::npos) << shown;
  EXPECT_NE(shown.find("* 3 bank"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("* 1 mail"), std::string::npos) << shown;
}

TEST_F(ConflictCopyOfferTest, ACopyLeftByTheSyncToolThatReplacedTheFileIsOfferedAtTheTakeUp) {
  WriteSites(kOurs);
  backend.PushKey(tk::kKeyEnter);
  // The sync tool puts the other machine's table in place and keeps this
  // one's as a conflict copy.
  backend.PushAction([this] { WriteBytes(dir.File(kSyncthing), TableBytes(kOurs)); });
  RenameOverDataFile(kCopy);
  tk::Screen question;
  backend.PushKey('s');                            // a command that follows the data file
  backend.PushKeys({tk::kKeyEnter, tk::kKeyEsc});  // the take-up notice, the sort
  Snapshot(&question);
  backend.PushKeys({'y', tk::kKeyEnter, 'x'});
  ASSERT_EQ(RunProgram(), 0) << errors.str();
  EXPECT_NE(question.ToUtf8().find("Syncthing left a copy of the data file:"), std::string::npos)
      << question.ToUtf8();
  // Every site of both machines, and the copy out of the way.
  const std::string table = ReadBytes("SITES.DAT");
  EXPECT_EQ(table.size(), 4u * 192);
  EXPECT_NE(table.find("mail"), std::string::npos);
  EXPECT_NE(table.find("news"), std::string::npos);
  EXPECT_FALSE(Exists(kSyncthing));
  EXPECT_TRUE(Exists(std::string(kSyncthing) + ".old"));
}

TEST_F(ConflictCopyOfferTest, AOneDriveCopyNamesItsComputerAndTheBackupsCopyIsNoneOfIts) {
  WriteSites(kOurs);
  WriteBytes(dir.File("LINKVLT.INI"), "[General]\r\nBackups=SITES-BAK.DAT\r\n");
  WriteBytes(dir.File("SITES-BAK.DAT"), TableBytes({{"old", "https://old"}}));
  WriteBytes(dir.File("SITES-LAPTOP.DAT"), TableBytes(kCopy));
  WriteBytes(dir.File("SITES-NOTES.DAT"), "bank: ask Ann\n");
  tk::Screen question, after;
  backend.PushKey(tk::kKeyEnter);  // the About box
  Snapshot(&question);
  backend.PushKeys({'y', tk::kKeyEnter});
  Snapshot(&after);
  backend.PushKey('x');
  ASSERT_EQ(RunProgram(), 0) << errors.str();
  const std::string asked = question.ToUtf8();
  EXPECT_NE(asked.find("OneDrive left a copy of the data file:"), std::string::npos) << asked;
  EXPECT_NE(asked.find("SITES-LAPTOP.DAT"), std::string::npos) << asked;
  EXPECT_NE(asked.find("made on LAPTOP"), std::string::npos) << asked;
  // The one question asked: neither the backup (first by name) nor the
  // notes were offered.
  EXPECT_EQ(after.ToUtf8().find("Conflict Copy"), std::string::npos) << after.ToUtf8();
  EXPECT_EQ(ReadBytes("SITES.DAT"), TableBytes({kOurs[0], kOurs[1], kCopy[0], kCopy[1]}));
  EXPECT_TRUE(Exists("SITES-LAPTOP.DAT.old"));
  EXPECT_EQ(ReadBytes("SITES-NOTES.DAT"), "bank: ask Ann\n");
  // The backup was not merged: it now keeps the table as it was before.
  EXPECT_EQ(ReadBytes("SITES-BAK.DAT"), TableBytes(kOurs));
}

TEST_F(ConflictCopyOfferTest, AnEncryptedCopyAsksItsPassphraseInTheForm) {
  WriteBytes("SITES.DAT", testing_support::SealedBytes(TableBytes(kOurs)));
  WriteBytes(dir.File(kSyncthing), testing_support::SealedBytes(TableBytes(kCopy), "the copy's"));
  backend.PushText(testing_support::kTestPassphrase);
  backend.PushKey(tk::kKeyEnter);  // the data file's passphrase
  backend.PushKey(tk::kKeyEnter);  // the About box
  backend.PushKey('y');
  tk::Screen form;
  Snapshot(&form);
  backend.PushText("the copy's");
  backend.PushKeys({tk::kKeyEnter, tk::kKeyEnter, 'x'});
  ASSERT_EQ(RunProgram(), 0) << errors.str();
  EXPECT_NE(form.ToUtf8().find("Passphrase for"), std::string::npos) << form.ToUtf8();
  const std::string merged = ReadBytes("SITES.DAT");
  EXPECT_EQ(testing_support::UnsealedBytes(merged),
            TableBytes({kOurs[0], kOurs[1], kCopy[0], kCopy[1]}));
  EXPECT_EQ(merged.find("news"), std::string::npos);
}

TEST_F(ConflictCopyOfferTest, AnotherVersionOfTheEncryptedFileOpensWithItsKeyAndAsksNothing) {
  const std::string ours = testing_support::SealedBytes(TableBytes(kOurs));
  WriteBytes("SITES.DAT", ours);
  WriteBytes(dir.File(kSyncthing), testing_support::ResealedBytes(ours, TableBytes(kCopy)));
  backend.PushText(testing_support::kTestPassphrase);
  backend.PushKey(tk::kKeyEnter);  // the data file's passphrase, the only one
  backend.PushKey(tk::kKeyEnter);  // the About box
  backend.PushKey('y');
  tk::Screen merged;
  Snapshot(&merged);
  backend.PushKeys({tk::kKeyEnter, 'x'});
  ASSERT_EQ(RunProgram(), 0) << errors.str();
  EXPECT_EQ(merged.ToUtf8().find("Passphrase for"), std::string::npos) << merged.ToUtf8();
  EXPECT_NE(merged.ToUtf8().find("Merged: 1 added, 0 changed, 0 deleted, 1 kept twice."),
            std::string::npos)
      << merged.ToUtf8();
  EXPECT_EQ(testing_support::UnsealedBytes(ReadBytes("SITES.DAT")),
            TableBytes({kOurs[0], kOurs[1], kCopy[0], kCopy[1]}));
}

}  // namespace
