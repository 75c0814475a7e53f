// The merge from the command line, as a script or git runs it: the data
// file written once after its old table is kept, OTHER never written, a
// dry run and a merge with nothing new writing nothing, every refusal
// leaving both files alone, encrypted files with their own passphrases,
// the driver's exit statuses, and a stop dead at any step leaving the old
// table or the merged one with the other file still there.
#include "app/merge_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/start_up.h"
#include "platform/fault_injection.h"
#include "support/common/passphrase_pipe.h"
#include "support/common/sealed_bytes.h"
#include "support/common/temp_dir.h"
#include "support/long_table_fixture.h"
#include "support/sites/site_file_fixture.h"

namespace app {
namespace {

using testing_support::ReadBytes;
using testing_support::SiteFields;
using testing_support::TableBytes;
using testing_support::WriteBytes;

// Together kOurs and kTheirs cover the cases of a merge without a base: mail is the same on both
// sides though at another place in the list, bank differs in its password alone, and news is in
// kTheirs only.
const std::vector<SiteFields> kOurs = {{"mail", "https://m", "", "ann", "pw1"},
                                       {"bank", "https://b", "", "ann", "old"}};
const std::vector<SiteFields> kTheirs = {{"bank", "https://b", "", "ann", "new"},
                                         {"mail", "https://m", "", "ann", "pw1"},
                                         {"news", "https://n", "", "", "y"}};
// The expected result keeps the order of kOurs, puts the other version of bank directly after
// ours, and adds news at the end. Several tests compare files byte for byte against it, so the
// order matters as much as the contents.
const std::vector<SiteFields> kMerged = {{"mail", "https://m", "", "ann", "pw1"},
                                         {"bank", "https://b", "", "ann", "old"},
                                         {"bank", "https://b", "", "ann", "new"},
                                         {"news", "https://n", "", "", "y"}};

// Runs the whole program through StartUp on real files in a temporary directory, so a test sees
// exit status, both output streams and the bytes left on disk.
class MergeCommandTest : public ::testing::Test {
 protected:
  int Run(std::vector<std::string> arguments) {
    // The streams belong to the fixture and outlive a run, so they are emptied here; a message
    // found afterwards comes from the latest run alone.
    output.str("");
    errors.str("");
    StartOptions options;
    options.arguments = std::move(arguments);
    options.program_path = dir.File("LINKVLT.EXE");
    options.output = &output;
    options.errors = &errors;
    options.seal_policy = platform::SealPolicy::Quick();
    return StartUp(options);
  }

  testing_support::TempDir dir;
  // Members are built in this order: dir has to exist before the working directory moves into it
  // and before data and other are named from it. Destruction runs backwards, so this one goes
  // before dir. Tests rely on it when they pass bare names such as "sealed.DAT".
  testing_support::ScopedChdir in{dir.path()};
  std::string data = dir.File("SITES.DAT");
  std::string other = dir.File("SITES.sync-conflict-20261231-101500-ABCDEFG.DAT");
  std::ostringstream output, errors;
};

TEST_F(MergeCommandTest, TheDataFileIsWrittenOnceAfterItsOldTableIsKept) {
  WriteBytes(data, TableBytes(kOurs));
  WriteBytes(other, TableBytes(kTheirs));
  ASSERT_EQ(chmod(other.c_str(), 0400), 0);  // read only: it is never written

  ASSERT_EQ(Run({"--merge", "--dry-run", other, data}), 0) << errors.str();
  // From the tables above: news is the one added and bank the one kept twice; mail, equal on both
  // sides, is not counted at all.
  EXPECT_NE(output.str().find("would give: 1 added, 0 changed, 0 deleted, 1 kept twice "
                              "(nothing written)"),
            std::string::npos)
      << output.str();
  EXPECT_EQ(ReadBytes(data), TableBytes(kOurs));
  EXPECT_FALSE(testing_support::Exists(data + ".old"));

  ASSERT_EQ(Run({"--merge", other, data}), 0) << errors.str();
  EXPECT_EQ(ReadBytes(data), TableBytes(kMerged));
  EXPECT_EQ(ReadBytes(data + ".old"), TableBytes(kOurs));
  EXPECT_EQ(ReadBytes(other), TableBytes(kTheirs));
  EXPECT_NE(output.str().find("bank: changed on both sides; both versions kept and marked"),
            std::string::npos)
      << output.str();

  // Again: nothing new, nothing written (the kept copy stays the first one).
  struct stat before {};
  ASSERT_EQ(stat(data.c_str(), &before), 0);
  ASSERT_EQ(Run({"--merge", other, data}), 0);
  EXPECT_NE(output.str().find("nothing written"), std::string::npos) << output.str();
  struct stat after {};
  ASSERT_EQ(stat(data.c_str(), &after), 0);
  // A rewrite with the same contents would pass a comparison of bytes, but a new file renamed into
  // place has another inode number. Equal numbers show that the file was not replaced.
  EXPECT_EQ(before.st_ino, after.st_ino);
  // Had the second run kept a copy again, this would now hold kMerged and the table from before
  // the first merge would be gone.
  EXPECT_EQ(ReadBytes(data + ".old"), TableBytes(kOurs));
}

TEST_F(MergeCommandTest, RefusedMergesLeaveBothFilesAsTheyWere) {
  WriteBytes(data, TableBytes(kOurs));
  // The link has a different name but leads to the data file, so comparing the two paths as text
  // would not find that they are the same.
  ASSERT_EQ(symlink(data.c_str(), dir.File("link.DAT").c_str()), 0);
  WriteBytes(dir.File("sealed.DAT"), testing_support::SealedBytes(TableBytes(kTheirs)));
  // The opening bytes are those of the long-field layout but no table follows, so the file gets
  // past a look at its start and has to be refused when it is parsed.
  WriteBytes(dir.File("bad.DAT"), "\x1aLVLONG\nnot a table");
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"--merge", "missing.DAT", data}, "no such file to merge"},
      {{"--merge", dir.File("link.DAT"), data}, "is the data file itself"},
      {{"--merge", "sealed.DAT", data}, "is encrypted and the data file is not"},
      {{"--merge", "bad.DAT", data}, "bad.DAT"},
      {{"--merge", "SITES.DAT", "nothing.DAT"}, "nothing.DAT: no such data file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(Run(c.arguments), 1);
    EXPECT_NE(errors.str().find(c.message), std::string::npos) << errors.str();
    EXPECT_EQ(ReadBytes(data), TableBytes(kOurs));
    // No kept copy either: each refusal has to come before the old table is put aside, not just
    // before the new one is written.
    EXPECT_FALSE(testing_support::Exists(data + ".old"));
  }
  // Naming a data file that does not exist must not create it, even though the other file is a
  // good one.
  EXPECT_FALSE(testing_support::Exists(dir.File("nothing.DAT")));
  EXPECT_EQ(ReadBytes(dir.File("bad.DAT")), "\x1aLVLONG\nnot a table");
}

TEST_F(MergeCommandTest, AnEncryptedOtherFileUnderAnotherPassphraseIsAskedForItsOwn) {
  WriteBytes(data, testing_support::SealedBytes(TableBytes(kOurs), "ours passphrase"));
  WriteBytes(other, testing_support::SealedBytes(TableBytes(kTheirs), "theirs passphrase"));
  const std::string other_bytes = ReadBytes(other);
  {
    // One line for each file, in the order they are asked for: the data file's passphrase first,
    // then the other file's.
    testing_support::PassphrasePipe lines("ours passphrase\ntheirs passphrase\n");
    ASSERT_EQ(Run({"--passphrase-fd", lines.fd(), "--merge", other, data}), 0) << errors.str();
  }
  const std::string merged = ReadBytes(data);
  // A site name readable in the bytes would mean that the merged table was written unencrypted.
  EXPECT_EQ(merged.find("news"), std::string::npos);
  // The result is sealed under the data file's passphrase, not the other file's.
  EXPECT_EQ(testing_support::UnsealedBytes(merged, "ours passphrase"), TableBytes(kMerged));
  EXPECT_EQ(ReadBytes(other), other_bytes);
  // The old table is kept as it lay: encrypted.
  EXPECT_EQ(testing_support::UnsealedBytes(ReadBytes(data + ".old"), "ours passphrase"),
            TableBytes(kOurs));

  // A wrong one for the other file stops the merge before anything is written.
  testing_support::PassphrasePipe wrong("ours passphrase\nnot it\n");
  EXPECT_EQ(Run({"--passphrase-fd", wrong.fd(), "--merge", other, data}), 1);
  EXPECT_NE(errors.str().find("wrong passphrase"), std::string::npos) << errors.str();
  EXPECT_EQ(ReadBytes(data), merged);
}

TEST_F(MergeCommandTest, AnEncryptedDosFileMergingALongFieldCopyBecomesAnEncryptedLongFile) {
  WriteBytes(data, testing_support::SealedBytes(TableBytes(kOurs)));
  // The copy holds mail as it is and a site with text no DOS field holds.
  const std::string tokyo = testing_support::kTokyo + " " + testing_support::kFamily;
  const sites::LongTable copy = testing_support::MakeLongTable({kOurs[0], {tokyo, "https://t"}});
  WriteBytes(other, testing_support::LongTableBytes(copy));
  testing_support::PassphrasePipe lines(std::string(testing_support::kTestPassphrase) + "\n");
  ASSERT_EQ(Run({"--passphrase-fd", lines.fd(), "--merge", other, data}), 0) << errors.str();
  EXPECT_NE(output.str().find("in the long-field layout now"), std::string::npos) << output.str();
  const std::string merged = ReadBytes(data);
  ASSERT_TRUE(testing_support::LooksSealed(merged));
  EXPECT_EQ(merged.find("https://t"), std::string::npos);
  // If unsealing fails, the empty string goes to the parser in place of a table, and the checks
  // below then fail.
  const sites::LongTable table =
      testing_support::ParseLongFile(testing_support::UnsealedBytes(merged).value_or(""));
  // Two sites of ours and two of the copy make three, because mail matches on both sides.
  ASSERT_EQ(table.sites.size(), 3u);  // mail once (it took the copy's id), bank, tokyo
  EXPECT_EQ(table.sites[0].id, copy.sites[0].id);
  EXPECT_EQ(table.sites[1].Text(sites::Field::kPassword), "old");
  EXPECT_EQ(table.sites[2].Text(sites::Field::kSiteName), tokyo);
  // Only the merged file changes layout; the kept copy still unseals to the DOS table.
  EXPECT_EQ(testing_support::UnsealedBytes(ReadBytes(data + ".old")), TableBytes(kOurs));
}

TEST_F(MergeCommandTest, TheDriverSaysCleanKeptTwiceOrNotMergedAndWritesOursOnly) {
  const std::string base = dir.File(".merge_file_base"), ours = dir.File(".merge_file_ours"),
                    theirs = dir.File(".merge_file_theirs");
  // One side changed bank, the other added news: clean.
  WriteBytes(base, TableBytes(kOurs));
  // kTheirs[0] is bank with the password "new", while base and theirs still have "old". The base
  // shows that only ours changed it, so "new" wins and bank is not kept twice, as it would be
  // without a base.
  WriteBytes(ours, TableBytes({kOurs[0], kTheirs[0]}));
  WriteBytes(theirs, TableBytes({kOurs[0], kOurs[1], kTheirs[2]}));
  EXPECT_EQ(Run({"--merge-driver", base, ours, theirs}), 0) << errors.str();
  EXPECT_EQ(ReadBytes(ours), TableBytes({kOurs[0], kTheirs[0], kTheirs[2]}));
  EXPECT_EQ(ReadBytes(base), TableBytes(kOurs));
  EXPECT_FALSE(testing_support::Exists(ours + ".old"));  // git keeps the versions

  // Both changed bank: both kept, status 1 (git's conflict).
  WriteBytes(ours, TableBytes({kOurs[0], kTheirs[0]}));
  // Now bank has three passwords: "old" in base, "new" in ours and "other" here. Neither side
  // matches the base, so neither can win.
  WriteBytes(theirs, TableBytes({kOurs[0], {"bank", "https://b", "", "ann", "other"}}));
  EXPECT_EQ(Run({"--merge-driver", base, ours, theirs}), 1);
  EXPECT_EQ(ReadBytes(ours),
            TableBytes({kOurs[0], kTheirs[0], {"bank", "https://b", "", "ann", "other"}}));

  // Not merged: 2, ours as it was.
  const std::string before = ReadBytes(ours);
  // The status has to differ from the 1 above, since there ours holds a finished merge with both
  // versions and here nothing was merged.
  EXPECT_EQ(Run({"--merge-driver", base, ours, dir.File("missing")}), 2);
  EXPECT_EQ(ReadBytes(ours), before);
}

TEST(MergeCommandLineTest, TheMergeOptionsAndTheirMisuses) {
  // The words after the other file are joined with a space, so a data file name with a space in it
  // works unquoted.
  const CommandLine dry = ParseCommandLine({"--merge", "--dry-run", "copy.DAT", "my", "sites"});
  EXPECT_EQ(dry.action, CommandAction::kMerge);
  EXPECT_TRUE(dry.dry_run);
  EXPECT_EQ(dry.merge_other, "copy.DAT");
  EXPECT_EQ(dry.file_text, "my sites");
  // These are git's placeholders for the ancestor, current and other versions; the parser passes
  // them on as plain text in that order.
  const CommandLine driver = ParseCommandLine({"--merge-driver", "%O", "%A", "%B"});
  EXPECT_EQ(driver.action, CommandAction::kMergeDriver);
  EXPECT_EQ(driver.merge_driver_files, (std::vector<std::string>{"%O", "%A", "%B"}));
  // No data file: the program's own (the DataFile setting or LINKVLT.DAT).
  EXPECT_EQ(ParseCommandLine({"--merge", "copy.DAT"}).action, CommandAction::kMerge);
  // In turn: no file to merge, a dry run without a merge, one driver file too few, one too many,
  // and a merge combined with another action, before it and after it.
  for (const std::vector<std::string>& misuse :
       std::vector<std::vector<std::string>>{{"--merge"},
                                             {"--dry-run", "sites.dat"},
                                             {"--merge-driver", "a", "b"},
                                             {"--merge-driver", "a", "b", "c", "d"},
                                             {"--encrypt", "--merge", "x", "s.dat"},
                                             {"--merge", "x", "--decrypt", "s.dat"}}) {
    EXPECT_EQ(ParseCommandLine(misuse).action, CommandAction::kUsageError) << misuse[0];
  }
}

// Stopped dead at each file operation of the merge, as by a power cut.
TEST_F(MergeCommandTest, AStopAtAnyStepLeavesTheOldTableOrTheMergedOneAndTheOtherFile) {
  std::vector<SiteFields> ours, theirs;
  for (int i = 0; i < 600; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "site%04d", i);
    ours.push_back({name, "https://x", "", "", "pw"});
    // Odd numbers agree with ours and even ones differ, so 300 of the 600 sites are changed.
    theirs.push_back({name, "https://x", "", "", i % 2 ? "pw" : "changed"});
  }
  const std::string old_table = TableBytes(ours);
  WriteBytes(other, TableBytes(theirs));
  std::vector<std::string> after_crash;
  bool finished = false;
  std::string merged_table;
  // Each round stops the merge one file operation later, until a round gets through without a
  // stop. The upper bound keeps the loop from running on if that never happens.
  for (uint64_t k = 1; !finished && k < 400; ++k) {
    WriteBytes(data, old_table);
    // A copy kept by the round before would give this one a different starting state, so each
    // round begins with the old table and no kept copy.
    std::remove((data + ".old").c_str());
    // Text still buffered at the fork would be in both processes and could be printed twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      std::ostringstream quiet;
      MergeCommandIo io;
      io.output = &quiet;
      io.errors = &quiet;
      // The plan lives in the child only, so the parent's own file operations are not stopped.
      platform::FaultPlan plan;
      plan.CrashAt(k);
      RunMergeCommand({data, other, "", false}, io);
      // Reached only when the merge returns, which means it had fewer than k operations to stop
      // at. _exit leaves without unwinding, so the child does not run the fixture's destructors or
      // go on with the remaining tests.
      _exit(99);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    finished = WEXITSTATUS(status) == 99;
    if (finished) {
      merged_table = ReadBytes(data);
      break;
    }
    // Any other status means the child ended neither by the planned stop nor by finishing.
    ASSERT_EQ(WEXITSTATUS(status), 137);
    // The bytes are only collected here, because the merged table to compare them with is not
    // known until a round finishes.
    after_crash.push_back(ReadBytes(data));
    EXPECT_EQ(ReadBytes(other), TableBytes(theirs)) << "step " << k;
  }
  ASSERT_TRUE(finished);
  // With 192 bytes to a record, 600 sites are 115200 bytes and the 300 second versions add 57600,
  // giving 172800.
  EXPECT_EQ(merged_table.size(), old_table.size() + 300 * 192);  // each changed site kept twice
  int old_seen = 0, merged_seen = 0;
  for (size_t k = 0; k < after_crash.size(); ++k) {
    const bool old_one = after_crash[k] == old_table, merged_one = after_crash[k] == merged_table;
    // Index 0 holds the result of the stop at step 1, hence k + 1 in the message.
    EXPECT_TRUE(old_one || merged_one) << "stopped at step " << k + 1;
    old_seen += old_one;
    merged_seen += merged_one;
  }
  // Stops before the rename and after it were both met.
  EXPECT_GT(old_seen, 3);
  EXPECT_GT(merged_seen, 0);
}

}  // namespace
}  // namespace app
