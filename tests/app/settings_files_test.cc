// The program with both settings files: the user's own first, the one
// beside the program for the rest, and DataFile naming the data file when
// the command line names none.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/program_fixture.h"
#include "toolkit/keys.h"

namespace {

using testing_support::Exists;
using testing_support::ProgramTest;
using testing_support::ReadBytes;
using testing_support::TableBytes;
using testing_support::WriteBytes;

class SettingsFilesTest : public ProgramTest {
 protected:
  SettingsFilesTest() { user_settings_file = dir.File("config/linkvlt/LINKVLT.INI"); }

  // Runs the program past the About box and back out; the status line's
  // data-file item as it stood.
  std::string DataFileShown(const std::vector<std::string>& arguments) {
    tk::Screen running;
    backend.PushKey(tk::kKeyEnter);
    Snapshot(&running);
    EXPECT_EQ(RunProgram(arguments), 0);
    return running.TextAt(24, 20, 23);
  }
};

TEST_F(SettingsFilesTest, DataFileFromTheUserFileThenBesideTheProgramThenTheDefault) {
  WriteSites({{"a"}}, "SYSTEM.DAT");
  WriteSites({{"a"}, {"b"}}, "MINE.DAT");
  WriteSites({{"a"}, {"b"}, {"c"}}, "LINKVLT.DAT");
  EXPECT_EQ(DataFileShown({}), "Data File: LINKVLT.DAT ") << "no settings file";

  WriteBytes(dir.File("LINKVLT.INI"), "[General]\r\nDataFile=SYSTEM.DAT\r\n");
  EXPECT_EQ(DataFileShown({}), "Data File: SYSTEM.DAT  ");

  std::filesystem::create_directories(dir.File("config/linkvlt"));
  WriteBytes(user_settings_file, "[General]\nBackups=MINE.BAK\n");
  EXPECT_EQ(DataFileShown({}), "Data File: SYSTEM.DAT  ") << "a key the user's file lacks";

  WriteBytes(user_settings_file, "[General]\nDataFile=MINE.DAT\n");
  EXPECT_EQ(DataFileShown({}), "Data File: MINE.DAT    ");
  EXPECT_EQ(DataFileShown({"SYSTEM.DAT"}), "Data File: SYSTEM.DAT  ")
      << "the command line names the file";
  EXPECT_EQ(ReadBytes(dir.File("MINE.DAT")), TableBytes({{"a"}, {"b"}}));
}

TEST_F(SettingsFilesTest, TheUserFileAnswersForEveryKeyItHas) {
  WriteSites({{"a"}});
  WriteBytes(dir.File("LINKVLT.INI"), "[General]\r\nBackups=SYSTEM.BAK\r\n");
  std::filesystem::create_directories(dir.File("config/linkvlt"));
  WriteBytes(user_settings_file, "[General]\nBackups=MINE.BAK\n");
  WriteBytes(dir.File("IN.TXT"), "b\n");
  // Import (append) IN.TXT; the backup before it goes where the user said.
  backend.PushKeys({tk::kKeyEnter, 'i', 'a'});
  backend.PushText("IN.TXT");
  backend.PushKeys({tk::kKeyEnter, tk::kKeyEnter});
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(ReadBytes(dir.File("MINE.BAK")), TableBytes({{"a"}}));
  EXPECT_FALSE(Exists(dir.File("SYSTEM.BAK")));
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), TableBytes({{"a"}, {"b"}}));
}

}  // namespace
