// The program from start to end: start-up screen, data-file names, the
// status items, exit and the empty-file rule, open data file, help, and the
// ways start-up can fail.
#include "app/start_up.h"

#include <gtest/gtest.h>

#include "app/status_items.h"
#include "platform/record_file.h"
#include "support/program_fixture.h"
#include "toolkit/screen/keys.h"

namespace {

using testing_support::Exists;
using testing_support::ProgramTest;
using testing_support::ReadBytes;
using testing_support::TableBytes;
using testing_support::WriteBytes;

TEST(DataFileNameTest, CommandLineTextIsTrimmedBothSides) {
  struct Case {
    const char* text;
    const char* name;
  } cases[] = {
      {"", "LINKVLT.DAT"},
      {"   ", "LINKVLT.DAT"},
      {"  my sites.dat  ", "my sites.dat"},
      {"Sites.Dat", "Sites.Dat"},
  };
  for (const auto& c : cases) EXPECT_EQ(app::DataFileName(c.text), c.name) << c.text;
}

TEST(FileNamePartTest, StatusLineShowsTheUpperCasedFileName) {
  struct Case {
    const char* name;
    const char* part;
  } cases[] = {
      {"c:\\my data\\sites.dat", "SITES.DAT"},
      {"LINKVLT.DAT", "LINKVLT.DAT"},
      {"mysites", "MYSITES"},
      {"a.b.c", "A.B.C"},
      {"/home/ann/links/work.dat", "WORK.DAT"},
      {"d:list.dat", "LIST.DAT"},
  };
  for (const auto& c : cases) EXPECT_EQ(app::FileNamePart(c.name), c.part) << c.name;
}

class StartUpTest : public ProgramTest {};

TEST_F(StartUpTest, FirstScreenShowsTitleAboutBoxAndThenTheStatusItems) {
  WriteSites({{"a", "x"}, {"b", "y"}, {"c", "z"}});
  tk::Screen about, running;
  Snapshot(&about);
  backend.PushKey('q');  // ignored by the About box
  backend.PushKey(tk::kKeyEnter);
  Snapshot(&running);
  ASSERT_EQ(RunProgram(), 0);

  EXPECT_EQ(about.TextAt(0, 35, 9), "Linkvault");
  EXPECT_EQ(about.At(0, 35).attr, 0x70);
  EXPECT_EQ(about.At(0, 0).attr, 0x70);
  EXPECT_EQ(about.At(5, 0).attr, 0x07);  // the desktop
  const std::string all = about.ToString();
  EXPECT_NE(all.find("About Linkvault"), std::string::npos);
  EXPECT_NE(all.find("Version 1.0"), std::string::npos);
  EXPECT_NE(all.find("Press ESC or CR to continue."), std::string::npos);
  // Before the box is dismissed the program's items are not written yet.
  EXPECT_EQ(about.ToString().find("Number of sites:"), std::string::npos);

  EXPECT_EQ(running.ToString().find("About Linkvault"), std::string::npos);
  EXPECT_EQ(running.TextAt(24, 20, 23), "Data File: SITES.DAT   ");
  EXPECT_EQ(running.TextAt(24, 44, 25), "Number of sites: 3       ");
  EXPECT_EQ(running.At(24, 20).attr, 0x70);
  EXPECT_EQ(running.At(24, 44).attr, 0x70);
}

TEST_F(StartUpTest, OtherKeysLeaveTheAboutBoxUp) {
  tk::Screen shot;
  backend.PushText("xyz ");
  Snapshot(&shot);
  RunProgram();
  EXPECT_NE(shot.ToString().find("Press ESC or CR to continue."), std::string::npos);
}

TEST_F(StartUpTest, TheTerminalHearsTheBeepOfAFullField) {
  // From the program's own back-end down to the terminal's.
  backend.PushKeys({tk::kKeyEnter, 'a'});
  backend.PushText(std::string(33, 'x'));  // the name field holds 32
  RunProgram();
  EXPECT_EQ(backend.beeps(), 1);
}

TEST_F(StartUpTest, ExitDeletesAnEmptyDataFileAndKeepsOneWithSites) {
  backend.PushKeys({tk::kKeyEsc, 'x'});
  ASSERT_EQ(RunProgram({"EMPTY.DAT"}), 0);
  EXPECT_FALSE(Exists(dir.File("EMPTY.DAT")));

  WriteSites({{"kept", "http://k"}});
  const std::string before = ReadBytes(dir.File("SITES.DAT"));
  backend.PushKeys({tk::kKeyEsc, tk::AltKey('x')});
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), before);
}

TEST_F(StartUpTest, NoArgumentsUsesLinkvltDatInTheCurrentFolder) {
  tk::Screen shot;
  backend.PushKey(tk::kKeyEnter);
  Snapshot(&shot);
  backend.PushAction([&] { EXPECT_TRUE(Exists(dir.File("LINKVLT.DAT"))); });
  ASSERT_EQ(RunProgram({}), 0);
  EXPECT_EQ(shot.TextAt(24, 20, 22), "Data File: LINKVLT.DAT");
  EXPECT_EQ(shot.TextAt(24, 44, 18), "Number of sites: 0");
  EXPECT_FALSE(Exists(dir.File("LINKVLT.DAT")));
}

TEST_F(StartUpTest, RecordCountIsTheLengthOver192Rounded) {
  struct Case {
    size_t length;
    const char* count;
  } cases[] = {{191, " 1"}, {95, " 0"}, {500, " 3"}, {384, " 2"}};
  for (const auto& c : cases) {
    WriteBytes(dir.File("ODD.DAT"), std::string(c.length, 'x'));
    tk::Screen shot;
    backend.PushKey(tk::kKeyEnter);
    Snapshot(&shot);
    ASSERT_EQ(RunProgram({"ODD.DAT"}), 0);
    EXPECT_EQ(shot.TextAt(24, 44, 18), std::string("Number of sites:") + c.count) << c.length;
    // A table of no sites is deleted at the end; others are left as they were.
    if (std::string(c.count) == " 0") {
      EXPECT_FALSE(Exists(dir.File("ODD.DAT")));
    } else {
      EXPECT_EQ(ReadBytes(dir.File("ODD.DAT")).size(), c.length);
    }
  }
}

TEST_F(StartUpTest, DataFileInAMissingFolderEndsWithAnErrorNamingIt) {
  EXPECT_EQ(RunProgram({"nowhere/SITES.DAT"}), 1);
  EXPECT_NE(errors.str().find("nowhere/SITES.DAT"), std::string::npos);
  EXPECT_NE(errors.str().find("No such file or directory"), std::string::npos);
}

TEST_F(StartUpTest, ADataFileInUseByAnotherCopyIsRefused) {
  WriteSites({{"a", "b"}});
  platform::RecordFile other;
  ASSERT_TRUE(other.Open(dir.File("SITES.DAT")).ok());
  EXPECT_EQ(RunProgram(), 1);
  EXPECT_FALSE(errors.str().empty());
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), TableBytes({{"a", "b"}}));
}

TEST_F(StartUpTest, AFileOfMoreThan32767RecordsIsRefused) {
  WriteBytes(dir.File("BIG.DAT"), std::string(32768u * 192u, ' '));
  EXPECT_EQ(RunProgram({"BIG.DAT"}), 1);
  EXPECT_NE(errors.str().find("32,767"), std::string::npos);
  EXPECT_TRUE(Exists(dir.File("BIG.DAT")));
}

TEST_F(StartUpTest, MissingStatusLineIsALoadError) {
  std::string resources = ReadBytes(testing_support::SourcePath("resources/LINKVLT.RES"));
  const size_t at = resources.find("status 1");
  ASSERT_NE(at, std::string::npos);
  resources.replace(at, 8, "status 7");
  WriteBytes(dir.File("LINKVLT.RES"), resources);
  EXPECT_EQ(RunProgram(), 1);
  EXPECT_EQ(Row(1).substr(0, 25), "LOAD ERROR: STATUS.INIT()");
  EXPECT_EQ(Row(2), std::string(80, ' '));
  EXPECT_NE(errors.str().find("LOAD ERROR: STATUS.INIT()"), std::string::npos);
  EXPECT_TRUE(Exists(dir.File("SITES.DAT"))) << "no orderly shutdown after a load error";
}

TEST_F(StartUpTest, HelpOpensTheRightTopics) {
  tk::Screen about_help, about_after, index, item;
  backend.PushKey(tk::kKeyF1);  // the About box carries no topic: topic 0
  Snapshot(&about_help);
  backend.PushKey(tk::kKeyEsc);
  Snapshot(&about_after);
  backend.PushKey(tk::kKeyEnter);
  backend.PushKey('h');
  Snapshot(&index);
  backend.PushKey(tk::kKeyEsc);
  backend.PushKeys({tk::kKeyHome, tk::kKeyDown});  // the bar on "List sites"
  backend.PushKey(tk::kKeyF1);
  Snapshot(&item);
  RunProgram();
  EXPECT_NE(about_help.ToString().find("Help On Linkvault"), std::string::npos);
  EXPECT_NE(about_help.ToString().find("Getting around"), std::string::npos);
  EXPECT_NE(about_after.ToString().find("Press ESC or CR to continue."), std::string::npos)
      << "the About box waits on after the help viewer";
  EXPECT_NE(index.ToString().find("Help index"), std::string::npos);
  EXPECT_NE(item.ToString().find("List sites"), std::string::npos);
  EXPECT_EQ(item.ToString().find("Getting around"), std::string::npos);
}

TEST_F(StartUpTest, OpenDataFileCancelledChangesNothing) {
  WriteSites({{"a", "b"}});
  tk::Screen shot;
  backend.PushKeys({tk::kKeyEnter, 'o'});
  backend.PushKey(tk::kKeyEsc);
  Snapshot(&shot);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(shot.TextAt(24, 20, 20), "Data File: SITES.DAT");
  EXPECT_EQ(shot.TextAt(24, 44, 18), "Number of sites: 1");
}

TEST_F(StartUpTest, OpenDataFileSwitchesToTheTypedFile) {
  WriteSites({{"a", "b"}});
  WriteSites({{"c", "d"}, {"e", "f"}}, "OTHER.DAT");
  tk::Screen shot;
  backend.PushKeys({tk::kKeyEnter, 'o'});
  backend.PushText("OTHER.DAT");
  backend.PushKey(tk::kKeyEnter);
  Snapshot(&shot);
  ASSERT_EQ(RunProgram(), 0);
  EXPECT_EQ(shot.TextAt(24, 20, 20), "Data File: OTHER.DAT");
  EXPECT_EQ(shot.TextAt(24, 44, 18), "Number of sites: 2");
}

TEST_F(StartUpTest, OpenDataFileThatCannotBeOpenedShowsTheErrorAndEndsKeepingThatFile) {
  WriteSites({{"a", "b"}});
  WriteSites({{"theirs", "x"}}, "LOCKED.DAT");
  const std::string theirs = ReadBytes(dir.File("LOCKED.DAT"));
  platform::RecordFile other;
  ASSERT_TRUE(other.Open(dir.File("LOCKED.DAT")).ok());
  tk::Screen shot;
  backend.PushKeys({tk::kKeyEnter, 'o'});
  backend.PushText("LOCKED.DAT");
  backend.PushKey(tk::kKeyEnter);
  Snapshot(&shot);
  backend.PushKey(tk::kKeyEnter);  // dismisses the error; the program ends
  backend.PushAction([] { ADD_FAILURE() << "the program went on after the failed open"; });
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_NE(shot.ToString().find("Error in opening file LOCKED.DAT"), std::string::npos);
  EXPECT_NE(shot.ToString().find("Press any key to continue"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir.File("LOCKED.DAT")), theirs);
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), TableBytes({{"a", "b"}}));
}

}  // namespace
