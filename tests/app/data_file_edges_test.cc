// The data file at its edges, driven as a user drives the program: a file
// another program fills while this one holds it empty, a read that comes
// back short, a length that is not whole sites, a file with two names, a
// FIFO under the name and a work file a killed copy left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/fault_injection.h"
#include "platform/record_file.h"
#include "platform/work_file.h"
#include "support/program_fixture.h"
#include "toolkit/screen/keys.h"

namespace {

using testing_support::Exists;
using testing_support::ProgramTest;
using testing_support::ReadBytes;
using testing_support::SiteFields;
using testing_support::TableBytes;
using testing_support::WriteBytes;

// The names run in strictly descending order, so a sort reverses the whole list and always changes
// the file's bytes. The checks that a sort did or did not rewrite the file rest on this.
const std::vector<SiteFields> kUnsorted = {{"echo", "http://e"},
                                           {"delta", "http://d"},
                                           {"charlie", "http://c"},
                                           {"bravo", "http://b"},
                                           {"alpha", "http://a"}};

class DataFileEdgesTest : public ProgramTest {};

TEST_F(DataFileEdgesTest, ExitKeepsAnEmptyFileThatAnotherProgramFilled) {
  const std::string five = TableBytes(kUnsorted);
  backend.PushKey(tk::kKeyEnter);
  // As `cp backup.dat S.DAT` does: the same file, truncated and written.
  backend.PushAction([&] { WriteBytes(dir.File("S.DAT"), five); });
  // The program still holds the table as empty when it leaves here, so writing that table back on
  // exit would wipe out the five sites just put in the file.
  backend.PushKey('x');
  ASSERT_EQ(RunProgram({"S.DAT"}), 0) << errors.str();
  EXPECT_EQ(ReadBytes(dir.File("S.DAT")), five);
}

TEST_F(DataFileEdgesTest, ASortWhoseReadComesBackShortChangesNothing) {
  // Enough sites that the whole read takes more than one read call.
  std::vector<SiteFields> many;
  // At 192 bytes a site this makes 3000 * 192 = 576,000 bytes. Counting down puts "site3000" first
  // and "site1" last, so a sort that went through would change the bytes.
  for (int i = 3000; i > 0; --i) many.push_back({"site" + std::to_string(i), "http://x"});
  WriteSites(many);
  const std::string before = ReadBytes(dir.File("SITES.DAT"));
  tk::Screen shot;
  backend.PushKey(tk::kKeyEnter);
  // Declared outside the actions because one creates the plan and a later one destroys it.
  // Creating it only after the first key keeps the reads made at startup out of the count.
  std::unique_ptr<platform::FaultPlan> plan;
  backend.PushAction([&] {
    plan = std::make_unique<platform::FaultPlan>();
    plan->CountOnly({platform::FileOp::kRead});
    // Reads are counted from 1, so the first one delivers real data and the second nothing. The
    // sort is left with only part of the table, which it must not write back.
    plan->FailOnce(2, platform::kReadsNothing);
  });
  backend.PushKey('s');
  Snapshot(&shot);
  // The plan goes before the closing keys, so leaving the program runs without it.
  backend.PushAction([&] { plan.reset(); });
  backend.PushKeys({tk::kKeyEnter, 'x'});
  ASSERT_EQ(RunProgram(), 0) << errors.str();
  EXPECT_NE(shot.ToString().find("ended early"), std::string::npos) << shot.ToString();
  EXPECT_EQ(shot.ToString().find("Sort Complete!"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), before);
}

TEST_F(DataFileEdgesTest, APartRecordIsToldAndTheWholeFileKeptBeforeTheFirstChange) {
  struct Case {
    size_t extra;
    const char* told;
    size_t after;  // the sorted file's length
  };
  // Three whole sites are 576 bytes. With 50 more the file is 626 long and the part record is
  // dropped, back to 576; with 100 more it is 676 and the part record is filled up to a fourth
  // site, 768.
  for (const Case& c : {Case{50, "cut them", 3 * 192}, Case{100, "pad them", 4 * 192}}) {
    SCOPED_TRACE(c.extra);
    // The first case leaves a kept copy behind; without this the second could be checked against a
    // stale one.
    std::filesystem::remove(dir.File("SITES.DAT.old"));
    const std::string file =
        TableBytes({kUnsorted[0], kUnsorted[1], kUnsorted[2]}) + std::string(c.extra, 'z');
    WriteBytes(dir.File("SITES.DAT"), file);
    tk::Screen notice;
    backend.PushKey(tk::kKeyEnter);
    Snapshot(&notice);
    // The first Enter closes the notice, so the snapshot has to be queued ahead of it. The sort
    // that follows is the first change, the point by which the whole file must have been copied.
    backend.PushKeys({tk::kKeyEnter, 's', tk::kKeyEnter, 'x'});
    ASSERT_EQ(RunProgram(), 0) << errors.str();
    const std::string shown = notice.ToString();
    EXPECT_NE(shown.find(std::to_string(c.extra) + " bytes past its last whole site"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find(c.told), std::string::npos) << shown;
    EXPECT_EQ(ReadBytes(dir.File("SITES.DAT.old")), file);
    EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")).size(), c.after);
  }
}

TEST_F(DataFileEdgesTest, AFileWithTwoNamesIsToldAndLockedUnderBoth) {
  WriteSites(kUnsorted);
  ASSERT_EQ(link(dir.File("SITES.DAT").c_str(), dir.File("OTHER.DAT").c_str()), 0);
  tk::Screen notice;
  platform::Status other;
  backend.PushKey(tk::kKeyEnter);
  Snapshot(&notice);
  // The second open happens in the middle of the run, while the program has the file under its
  // other name. The RecordFile ends with the action; only its status is carried out for the check.
  backend.PushAction([&] {
    platform::RecordFile second;
    other = second.Open(dir.File("OTHER.DAT"));
  });
  backend.PushKeys({tk::kKeyEnter, 'x'});
  ASSERT_EQ(RunProgram(), 0) << errors.str();
  EXPECT_NE(notice.ToString().find("has 2 names (hard links)"), std::string::npos)
      << notice.ToString();
  EXPECT_EQ(other.kind(), platform::ErrorKind::kInUse) << other.message();
}

TEST_F(DataFileEdgesTest, AFifoIsNotARegularFile) {
  // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the test. No
  // keys are queued either: the program has to refuse the name by itself.
  ASSERT_EQ(mkfifo(dir.File("PIPE.DAT").c_str(), 0600), 0);
  EXPECT_EQ(RunProgram({"PIPE.DAT"}), 1);
  EXPECT_NE(errors.str().find("PIPE.DAT: not a regular file"), std::string::npos) << errors.str();
}

TEST_F(DataFileEdgesTest, AKilledCopysWorkFileGoesAtStartAndALinkThereIsNotFollowed) {
  WriteSites(kUnsorted);
  const std::string work = dir.File(platform::kWorkFileName);
  WriteBytes(work, TableBytes(kUnsorted));
  backend.PushKeys({tk::kKeyEnter, 'x'});
  ASSERT_EQ(RunProgram(), 0) << errors.str();
  EXPECT_FALSE(Exists(work));

  WriteBytes(dir.File("victim.txt"), "keep");
  // A relative target is resolved from the link's own folder, so this points at the victim.txt
  // written just above. Opening the work file through the link would truncate or overwrite it.
  ASSERT_EQ(symlink("victim.txt", work.c_str()), 0);
  backend.PushKeys({tk::kKeyEnter, 'x'});
  ASSERT_EQ(RunProgram(), 0) << errors.str();
  EXPECT_FALSE(Exists(work));
  EXPECT_EQ(ReadBytes(dir.File("victim.txt")), "keep");
}

}  // namespace

namespace {

// Returns only what the command prints to standard output, and an empty string if it can't be
// started. The exit status is dropped, so a caller that needs to know of success must have the
// command print it.
std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    pclose(pipe);
  }
  return out;
}

// The result of stat is not checked: for a missing file the struct stays zeroed, which reads as
// owner 0, group 0 and mode 0.
struct stat StatOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st;
}

class FileAttributesTest : public DataFileEdgesTest {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    WriteSites(kUnsorted);
    data = dir.File("SITES.DAT");
    // The output equals "done" alone only if both tools ran, succeeded and printed nothing; a
    // missing tool or any warning skips the test too.
    if (Shell("setfacl -m u:nobody:rw " + data + " 2>&1 && setfattr -n user.origin -v sync " +
              data + " 2>&1 && echo done") != "done\n") {
      GTEST_SKIP() << "the temporary folder's file system takes no ACL or user attributes";
    }
  }

  // Sorts and leaves; returns the screen after the sort.
  std::string Sort() {
    tk::Screen shot;
    backend.PushKeys({tk::kKeyEnter, 's'});
    Snapshot(&shot);
    backend.PushKeys({tk::kKeyEnter, tk::kKeyEnter, 'x'});
    EXPECT_EQ(RunProgram(), 0) << errors.str();
    // Guards the attribute checks, which would pass trivially on a file that was never rewritten.
    EXPECT_NE(ReadBytes(data), TableBytes(kUnsorted)) << "the sort rewrote nothing";
    return shot.ToString();
  }

  std::string data;
};

TEST_F(FileAttributesTest, ASortKeepsGroupModeAclAndAttributes) {
  ASSERT_EQ(chown(data.c_str(), 0, 100), 0);  // root:users
  ASSERT_EQ(chmod(data.c_str(), 0660), 0);
  // Taken after the chmod, because on a file with an ACL the group bits of the mode are the ACL's
  // mask and chmod changes it.
  const std::string acl = Shell("getfacl -c " + data);
  Sort();
  EXPECT_EQ(StatOf(data).st_gid, 100u);
  EXPECT_EQ(StatOf(data).st_mode & 0777, 0660u);
  EXPECT_EQ(Shell("getfacl -c " + data), acl);
  // Two failed getfacl calls would give equal empty strings; finding the entry proves that the
  // comparison above had an ACL to compare.
  EXPECT_NE(acl.find("user:nobody:rw-"), std::string::npos) << acl;
  EXPECT_EQ(Shell("getfattr --only-values -n user.origin " + data), "sync");
}

TEST_F(FileAttributesTest, AnotherUsersFileStaysTheirs) {
  const uid_t nobody = 65534;
  // The test runs as root, so a file newly made during the sort starts out owned by root and must
  // be given to this user and group.
  ASSERT_EQ(chown(data.c_str(), nobody, nobody), 0);
  const std::string shown = Sort();
  EXPECT_EQ(StatOf(data).st_uid, nobody);
  EXPECT_EQ(StatOf(data).st_gid, nobody);
  EXPECT_EQ(shown.find("could not be kept"), std::string::npos) << shown;
}

TEST_F(FileAttributesTest, AnOwnerThatCannotBeKeptIsToldAndTheChangeHappens) {
  const uid_t nobody = 65534;
  ASSERT_EQ(chown(data.c_str(), nobody, nobody), 0);
  // Group read is set at the start so that its loss shows: 0640 has to end as 0600.
  ASSERT_EQ(chmod(data.c_str(), 0640), 0);
  tk::Screen first;
  std::unique_ptr<platform::FaultPlan> plan;
  backend.PushKey(tk::kKeyEnter);
  backend.PushAction([&] {
    plan = std::make_unique<platform::FaultPlan>();
    // As for a user who may not give files away: every change of owner,
    // group, mode or attribute refused.
    plan->CountOnly({platform::FileOp::kChmod});
    // Counting from 1 refuses the very first such call and all later ones, until the plan is reset
    // after the sort.
    plan->FailFrom(1, EPERM);
  });
  backend.PushKey('s');
  Snapshot(&first);
  backend.PushKeys({tk::kKeyEnter, tk::kKeyEnter});
  backend.PushAction([&] { plan.reset(); });
  backend.PushKeys({'x'});
  ASSERT_EQ(RunProgram(), 0) << errors.str();
  EXPECT_NE(first.ToString().find("the owner and the group"), std::string::npos)
      << first.ToString();
  // The reversed list is the sorted one, so the change was saved in full although the owner could
  // not be kept.
  EXPECT_EQ(ReadBytes(data),
            TableBytes({kUnsorted[4], kUnsorted[3], kUnsorted[2], kUnsorted[1], kUnsorted[0]}));
  // Not the other group's: its bits went with it.
  EXPECT_EQ(StatOf(data).st_mode & 0777, 0600u);
}

}  // namespace
