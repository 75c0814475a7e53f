// The program with its settings files: the user's own first, the system's
// next, the one beside the program for the rest, and DataFile naming the
// data file when the command line names none. A file that is there but
// cannot be read is named at start.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/program_fixture.h"
#include "toolkit/screen/keys.h"

namespace {

using testing_support::Exists;
using testing_support::ProgramTest;
using testing_support::ReadBytes;
using testing_support::TableBytes;
using testing_support::WriteBytes;

class SettingsFilesTest : public ProgramTest {
 protected:
  SettingsFilesTest() {
    user_settings_file = dir.File("config/linkvlt/LINKVLT.INI");
    system_settings_file = dir.File("etc/linkvlt/LINKVLT.INI");
  }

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

TEST_F(SettingsFilesTest, DataFileFromTheUserFileThenTheSystemsThenBesideTheProgram) {
  WriteSites({{"a"}}, "SYSTEM.DAT");
  WriteSites({{"a"}, {"b"}}, "MINE.DAT");
  WriteSites({{"a"}, {"b"}, {"c"}}, "LINKVLT.DAT");
  EXPECT_EQ(DataFileShown({}), "Data File: LINKVLT.DAT ") << "no settings file";

  WriteBytes(dir.File("LINKVLT.INI"), "[General]\r\nDataFile=SYSTEM.DAT\r\n");
  EXPECT_EQ(DataFileShown({}), "Data File: SYSTEM.DAT  ");

  WriteSites({{"a"}, {"b"}, {"c"}, {"d"}}, "ETC.DAT");
  std::filesystem::create_directories(dir.File("etc/linkvlt"));
  WriteBytes(system_settings_file, "[General]\nBackups=ETC.BAK\n");
  EXPECT_EQ(DataFileShown({}), "Data File: SYSTEM.DAT  ") << "a key the system's file lacks";
  WriteBytes(system_settings_file, "[General]\nDataFile=ETC.DAT\n");
  EXPECT_EQ(DataFileShown({}), "Data File: ETC.DAT     ") << "the system's before the program's";

  std::filesystem::create_directories(dir.File("config/linkvlt"));
  WriteBytes(user_settings_file, "[General]\nBackups=MINE.BAK\n");
  EXPECT_EQ(DataFileShown({}), "Data File: ETC.DAT     ") << "a key the user's file lacks";

  WriteBytes(user_settings_file, "[General]\nDataFile=MINE.DAT\n");
  EXPECT_EQ(DataFileShown({}), "Data File: MINE.DAT    ");
  EXPECT_EQ(DataFileShown({"SYSTEM.DAT"}), "Data File: SYSTEM.DAT  ")
      << "the command line names the file";
  EXPECT_EQ(ReadBytes(dir.File("MINE.DAT")), TableBytes({{"a"}, {"b"}}));
  EXPECT_EQ(ReadBytes(dir.File("ETC.DAT")), TableBytes({{"a"}, {"b"}, {"c"}, {"d"}}));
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

// The user's file cannot be read (here a folder stands in its place): a
// Notice at start names it and the reason, and the import that follows
// still makes the backup the system's file asks for.
TEST_F(SettingsFilesTest, AFileThatCannotBeReadIsNamedAndTheOthersCount) {
  WriteSites({{"a"}, {"b"}});
  std::filesystem::create_directories(user_settings_file);
  std::filesystem::create_directories(dir.File("etc/linkvlt"));
  WriteBytes(system_settings_file, "[General]\nBackups=ETC.BAK\n");
  tk::Screen notice, after;
  backend.PushKey(tk::kKeyEnter);  // the About box
  Snapshot(&notice);
  backend.PushKey(' ');
  Snapshot(&after);
  // Import (append) IN.TXT, which makes the backup first.
  WriteBytes(dir.File("IN.TXT"), "c\n");
  backend.PushKeys({'i', 'a'});
  backend.PushText("IN.TXT");
  backend.PushKeys({tk::kKeyEnter, tk::kKeyEnter});
  EXPECT_EQ(RunProgram(), 0);
  // The Notice's lines, wrapped as they are, read as one text.
  std::string words;
  for (int row = 0; row < tk::kScreenRows; ++row) {
    for (char c : notice.RowText(row)) {
      if (static_cast<unsigned char>(c) >= 0x80) c = ' ';  // the frame
      if (c != ' ' || (!words.empty() && words.back() != ' ')) words.push_back(c);
    }
    if (!words.empty() && words.back() != ' ') words.push_back(' ');
  }
  EXPECT_NE(words.find("Notice The settings file " + user_settings_file +
                       " cannot be read (not a regular file); its settings are not used. "
                       "Press any key to continue"),
            std::string::npos)
      << notice.ToString();
  EXPECT_EQ(after.ToString().find("Notice"), std::string::npos) << "one key closes it";
  EXPECT_EQ(ReadBytes(dir.File("ETC.BAK")), TableBytes({{"a"}, {"b"}}));
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), TableBytes({{"a"}, {"b"}, {"c"}}));
}

}  // namespace
