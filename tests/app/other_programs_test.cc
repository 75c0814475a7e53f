// The data file under other programs: a sync tool, a checkout or an editor
// puts a new file under the name (or writes into the held one) while the
// program runs. The next whole-table operation takes the new table up with a
// Notice and works on it; nothing of the other program's is written over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/record_file.h"
#include "support/program_fixture.h"
#include "toolkit/screen/keys.h"

namespace {

using testing_support::Exists;
using testing_support::ProgramTest;
using testing_support::ReadBytes;
using testing_support::SiteFields;
using testing_support::TableBytes;
using testing_support::Without;

constexpr char kNotice[] = "Another program changed the data file";

const std::vector<SiteFields> kOurs = {{"beta", "http://b"}, {"alpha", "http://a"}};
const std::vector<SiteFields> kTheirs = {
    {"zulu", "http://z"}, {"mike", "http://m"}, {"kilo", "http://k"}};

class OtherProgramTest : public ProgramTest {
 protected:
  // Our table, and the About box gone.
  void Begin() {
    WriteSites(kOurs);
    backend.PushKey(tk::kKeyEnter);
  }

  // Pushes a snapshot, then a key that dismisses what it shows.
  void SnapshotAndDismiss(tk::Screen* shot) {
    Snapshot(shot);
    backend.PushKey(' ');
  }

  void ExpectNotice(const tk::Screen& shot) {
    const std::string text = shot.ToString();
    EXPECT_NE(text.find("Notice"), std::string::npos) << text;
    EXPECT_NE(text.find(kNotice), std::string::npos) << text;
  }

  std::string Data() { return ReadBytes(dir.File("SITES.DAT")); }
};

TEST_F(OtherProgramTest, SortAndAddWorkOnTheNewTable) {
  struct Case {
    const char* name;
    std::function<void()> keys;
    std::vector<SiteFields> result;
  };
  const Case cases[] = {
      {"sort",
       [this] { backend.PushKey('s'); },
       {{"kilo", "http://k"}, {"mike", "http://m"}, {"zulu", "http://z"}}},
      {"add",
       [this] {
         backend.PushKey('a');
         backend.PushKey(' ');  // the Notice
         backend.PushText("gnu");
         backend.PushKey(tk::kKeyEnter);
       },
       {{"gnu"}, {"kilo", "http://k"}, {"mike", "http://m"}, {"zulu", "http://z"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Begin();
    RenameOverDataFile(kTheirs);
    tk::Screen first, after;
    Snapshot(&first);  // before the command: still our count
    c.keys();
    SnapshotAndDismiss(&after);
    backend.PushKey('x');
    ASSERT_EQ(RunProgram(), 0) << errors.str();
    EXPECT_NE(first.ToString().find("Number of sites: 2"), std::string::npos);
    EXPECT_EQ(Data(), TableBytes(c.result));
    EXPECT_NE(after.ToString().find("Number of sites: " + std::to_string(c.result.size())),
              std::string::npos)
        << after.ToString();
  }
}

TEST_F(OtherProgramTest, TheNoticeComesBeforeTheOperation) {
  Begin();
  RenameOverDataFile(kTheirs);
  backend.PushKey('s');
  tk::Screen notice, done;
  SnapshotAndDismiss(&notice);
  SnapshotAndDismiss(&done);
  backend.PushKey('x');
  ASSERT_EQ(RunProgram(), 0);
  ExpectNotice(notice);
  EXPECT_NE(done.ToString().find("Sort Complete!"), std::string::npos) << done.ToString();
  EXPECT_EQ(done.ToString().find(kNotice), std::string::npos);
}

// In the site list the bar pointed at a site of the old table: the delete
// stops after the Notice, the list shows the new table without the old
// marks, and the next delete takes the site now at the bar.
TEST_F(OtherProgramTest, ADeleteFromTheListStopsThenWorksOnTheNewTable) {
  Begin();
  backend.PushKey('l');
  backend.PushKey(' ');  // marks "beta"
  RenameOverDataFile(kTheirs);
  backend.PushKey(tk::kKeyDel);
  tk::Screen notice, list, done;
  SnapshotAndDismiss(&notice);
  Snapshot(&list);
  backend.PushKey(tk::kKeyDel);
  backend.PushKey(tk::kKeyEnter);  // yes, delete
  Snapshot(&done);
  backend.PushKey(tk::kKeyEsc);
  backend.PushKey('x');
  ASSERT_EQ(RunProgram(), 0) << errors.str();
  ExpectNotice(notice);
  const std::string shown = list.ToString();
  EXPECT_NE(shown.find(" 1 zulu"), std::string::npos) << shown;
  EXPECT_NE(shown.find(" 3 kilo"), std::string::npos) << shown;
  EXPECT_EQ(shown.find('*'), std::string::npos) << "the old table's marks are gone";
  EXPECT_EQ(Data(), TableBytes(Without(kTheirs, {1})));
  EXPECT_NE(done.ToString().find("Number of sites: 2"), std::string::npos);
}

// The entry form stood open while the file was replaced: the edit goes back
// only where the new table still holds the site as it was read.
TEST_F(OtherProgramTest, AnEditIsSavedOnlyOverTheSameSite) {
  struct Case {
    const char* name;
    std::vector<SiteFields> theirs;
    std::vector<SiteFields> result;
  };
  const std::vector<SiteFields> same_first = {kOurs[0], {"new", "http://n"}};
  const Case cases[] = {
      {"another site at that number", kTheirs, kTheirs},
      {"the same site at that number", same_first, {{"bat", "http://b"}, {"new", "http://n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Begin();
    backend.PushKey('g');
    backend.PushText("1");
    backend.PushKey(tk::kKeyEnter);
    backend.PushKey('e');
    RenameOverDataFile(c.theirs);
    backend.PushText("bat");
    backend.PushKey(tk::kKeyEnter);
    tk::Screen notice, second;
    SnapshotAndDismiss(&notice);
    Snapshot(&second);
    backend.PushKey(' ');
    backend.PushKey(tk::kKeyEsc);
    backend.PushKey('x');
    ASSERT_EQ(RunProgram(), 0) << errors.str();
    ExpectNotice(notice);
    EXPECT_EQ(Data(), TableBytes(c.result));
    const bool refused = c.result == c.theirs;
    EXPECT_EQ(second.ToString().find("The edited site was not saved") != std::string::npos, refused)
        << second.ToString();
  }
}

TEST_F(OtherProgramTest, AWriteBehindTheLockIsTakenUpToo) {
  Begin();
  backend.PushAction([this] {
    std::ofstream out(dir.File("SITES.DAT"), std::ios::binary | std::ios::app);
    out << TableBytes({{"appended", "http://p"}});
  });
  backend.PushKey('s');
  tk::Screen notice;
  SnapshotAndDismiss(&notice);
  backend.PushKey(' ');
  backend.PushKey('x');
  ASSERT_EQ(RunProgram(), 0);
  ExpectNotice(notice);
  EXPECT_EQ(Data(),
            TableBytes({{"alpha", "http://a"}, {"appended", "http://p"}, {"beta", "http://b"}}));
}

TEST_F(OtherProgramTest, ARemovedDataFileIsNotMadeAgain) {
  Begin();
  backend.PushAction([this] { std::filesystem::remove(dir.File("SITES.DAT")); });
  backend.PushKey('s');
  tk::Screen error;
  SnapshotAndDismiss(&error);
  backend.PushKey('x');
  ASSERT_EQ(RunProgram(), 0);
  const std::string text = error.ToString();
  EXPECT_NE(text.find("Error"), std::string::npos) << text;
  EXPECT_NE(text.find("SITES.DAT was removed by another program"), std::string::npos) << text;
  EXPECT_FALSE(Exists(dir.File("SITES.DAT")));
}

// Another copy of the program took the new file up first: it is not ours to
// write, and the operation does not go ahead on the old table either.
TEST_F(OtherProgramTest, ANewFileHeldByAnotherCopyIsLeftAlone) {
  Begin();
  platform::RecordFile other_copy;
  backend.PushAction([this, &other_copy] {
    WriteSites(kTheirs, "SITES.NEW");
    std::filesystem::rename(dir.File("SITES.NEW"), dir.File("SITES.DAT"));
    ASSERT_TRUE(other_copy.Open(dir.File("SITES.DAT")).ok());
  });
  backend.PushKey('s');
  tk::Screen error;
  SnapshotAndDismiss(&error);
  backend.PushKey('x');
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_NE(error.ToString().find("in use by another copy"), std::string::npos) << error.ToString();
  EXPECT_EQ(Data(), TableBytes(kTheirs));
}

}  // namespace
