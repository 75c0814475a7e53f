// File names the screen cannot show in full: a data file, a current folder or
// a program folder named in any script, or in bytes that are no UTF-8 at all.
// Each opens exactly the file it names, and shows with '?' for what CP437
// lacks. And a data file that is a dangling symbolic link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/program_fixture.h"
#include "toolkit/screen/keys.h"

namespace {

using testing_support::Exists;
using testing_support::ProgramTest;
using testing_support::ReadBytes;
using testing_support::ScopedChdir;
using testing_support::SiteFields;
using testing_support::TableBytes;
using testing_support::WriteBytes;

const std::vector<SiteFields> kTwo = {{"alpha", "http://a"}, {"beta", "http://b"}};
const std::vector<SiteFields> kThree = {{"alpha", "http://a"}, {"beta", "http://b"}, {"gnu"}};

struct OddName {
  const char* name;   // as the file system spells it
  const char* shown;  // the status line's upper-cased CP437 form
};
const OddName kOddNames[] = {
    {"x€y.dat", "X?Y.DAT"},
    {"łódź.dat",
     "?\xA2"
     "D?.DAT"},
    {"Привет.dat", "??????.DAT"},
    {"日本.dat", "??.DAT"},
    {"\xFF\xFE.dat", "??.DAT"},
    {"caf\xC3\xA9.dat", "CAF\x90.DAT"},
};

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class FileNamesTest : public ProgramTest {
 protected:
  // Adds "gnu" and leaves; the screen after the About box goes to *shot.
  void AddASiteAndExit(tk::Screen* shot) {
    backend.PushKey(tk::kKeyEnter);
    Snapshot(shot);
    backend.PushKey('a');
    backend.PushText("gnu");
    backend.PushKey(tk::kKeyEnter);
    backend.PushKey('x');
  }
};

TEST_F(FileNamesTest, ADataFileNamedOnTheCommandLineIsThatFile) {
  for (const OddName& odd : kOddNames) {
    SCOPED_TRACE(odd.name);
    WriteSites(kTwo, odd.name);
    tk::Screen shot;
    AddASiteAndExit(&shot);
    ASSERT_EQ(RunProgram({odd.name}), 0) << errors.str();
    EXPECT_EQ(shot.TextAt(24, 20, 23), "Data File: " + std::string(odd.shown) +
                                           std::string(12 - std::string(odd.shown).size(), ' '));
    EXPECT_EQ(shot.TextAt(24, 44, 18), "Number of sites: 2");
    EXPECT_EQ(ReadBytes(dir.File(odd.name)), TableBytes(kThree));
    EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"LINKVLT.HLP", odd.name}))
        << "no other file made";
    std::filesystem::remove(dir.File(odd.name));
  }
}

TEST_F(FileNamesTest, AFileThatCannotBeOpenedIsNamedInItsOwnBytes) {
  const std::string name = "gone/x\xE2\x82\xACy\xFF.dat";
  EXPECT_EQ(RunProgram({name}), 1);
  EXPECT_EQ(errors.str(),
            "linkvlt: cannot open data file " + name + ": No such file or directory\n");
  EXPECT_FALSE(Exists(dir.File("gone")));
}

TEST_F(FileNamesTest, TheOpenDataFileDialogOpensTheChosenFile) {
  WriteSites(kTwo);
  WriteSites(kThree, "x€y.dat");
  WriteSites({{"one"}}, "\xFF.dat");
  struct Case {
    const char* what;
    std::vector<int> keys;  // in the dialog, from the Name field
    std::string opened;
    std::string count;
  };
  // The list: "../", "?.dat" (the stray byte), "SITES.DAT", "x?y.dat".
  const Case cases[] = {
      {"Enter on the entry", {tk::kKeyTab, tk::kKeyEnd, tk::kKeyEnter}, "X?Y.DAT", "3"},
      {"the bar, then Open", {tk::kKeyTab, tk::kKeyDown, tk::AltKey('o')}, "?.DAT", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tk::Screen shot;
    backend.PushKeys({tk::kKeyEnter, 'o'});
    for (const int key : c.keys) backend.PushKey(key);
    Snapshot(&shot);
    backend.PushKey('x');
    ASSERT_EQ(RunProgram(), 0) << errors.str();
    EXPECT_EQ(shot.TextAt(24, 20, 11 + static_cast<int>(c.opened.size())),
              "Data File: " + c.opened);
    EXPECT_EQ(shot.TextAt(24, 44, 18), "Number of sites: " + c.count);
  }
  EXPECT_EQ(ReadBytes(dir.File("x€y.dat")), TableBytes(kThree));
  EXPECT_EQ(FolderNames(dir.path()),
            (std::vector<std::string>{"LINKVLT.HLP", "SITES.DAT", "x€y.dat", "\xFF.dat"}));
}

// The program copied into such a folder finds its help and settings there;
// started from such a folder it keeps its default data file there.
TEST_F(FileNamesTest, OddProgramAndCurrentFolders) {
  const std::string home = dir.File("ł€ \xFF");
  std::filesystem::create_directory(home);
  std::filesystem::rename(dir.File("LINKVLT.HLP"), home + "/LINKVLT.HLP");
  WriteBytes(home + "/LINKVLT.INI", "[General]\r\nPrinterPort=2\r\n");
  program_path = home + "/LINKVLT.EXE";
  ScopedChdir into_home(home);

  tk::Screen help, shot;
  backend.PushKey(tk::kKeyEnter);
  backend.PushKey('h');
  Snapshot(&help);
  backend.PushKey(tk::kKeyEsc);
  backend.PushKey('o');
  Snapshot(&shot);
  backend.PushKey(tk::kKeyEsc);
  backend.PushKey('a');
  backend.PushText("gnu");
  backend.PushKey(tk::kKeyEnter);
  backend.PushKey('x');
  ASSERT_EQ(RunProgram({}), 0) << errors.str();
  EXPECT_NE(help.ToString().find("Help index"), std::string::npos) << help.ToString();
  // The dialog works on this folder, not on the root.
  EXPECT_NE(shot.ToString().find("?? ?/*.DAT"), std::string::npos) << shot.ToString();
  EXPECT_NE(shot.ToString().find("LINKVLT.DAT"), std::string::npos) << shot.ToString();
  EXPECT_EQ(ReadBytes(home + "/LINKVLT.DAT"), TableBytes({{"gnu"}}));
}

TEST_F(FileNamesTest, ADanglingLinkIsFollowedToItsTarget) {
  std::filesystem::create_directory(dir.File("real"));
  std::filesystem::create_symlink("real/target.dat", dir.File("SITES.DAT"));
  {
    SCOPED_TRACE("an empty table: the target made and removed, the link kept");
    backend.PushKeys({tk::kKeyEnter, 'x'});
    ASSERT_EQ(RunProgram(), 0) << errors.str();
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("SITES.DAT")));
    EXPECT_FALSE(Exists(dir.File("real/target.dat")));
  }
  {
    SCOPED_TRACE("a site added: it lies at the target, behind the link");
    tk::Screen shot;
    AddASiteAndExit(&shot);
    ASSERT_EQ(RunProgram(), 0) << errors.str();
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("SITES.DAT")));
    EXPECT_EQ(ReadBytes(dir.File("real/target.dat")), TableBytes({{"gnu"}}));
  }
  {
    SCOPED_TRACE("the last site deleted: the target goes, the link stays");
    backend.PushKeys({tk::kKeyEnter, 'l', tk::kKeyDel, tk::kKeyEnter, 'x'});
    ASSERT_EQ(RunProgram(), 0) << errors.str();
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("SITES.DAT")));
    EXPECT_FALSE(Exists(dir.File("real/target.dat")));
  }
}

}  // namespace
