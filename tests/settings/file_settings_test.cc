// The settings added for today's systems: DataFile and TextFiles, read
// through the user's file and the one beside the program.
#include <gtest/gtest.h>

#include <string>

#include "settings/file_name_setting.h"
#include "settings/text_files_setting.h"
#include "support/common/temp_dir.h"

namespace settings {
namespace {

using platform::TextForm;

TEST(TextFilesSettingTest, OnlyUtf8ChoosesUtf8) {
  const struct {
    const char* value;
    TextForm form;
  } cases[] = {
      {"UTF-8", TextForm::kUtf8}, {"utf-8", TextForm::kUtf8}, {" UTF8 ", TextForm::kUtf8},
      {"", TextForm::kDos},       {"DOS", TextForm::kDos},    {"UTF-16", TextForm::kDos},
      {"CP437", TextForm::kDos},
  };
  for (const auto& c : cases) EXPECT_EQ(TextFormFromSetting(c.value), c.form) << c.value;
}

class DataFileSettingTest : public testing::Test {
 protected:
  testing_support::TempDir dir;
  SettingsFiles files{dir.File("USER.INI"), dir.File("LINKVLT.INI"), dir.File("ETC.INI")};
};

TEST_F(DataFileSettingTest, DefaultUnlessASettingNamesOne) {
  EXPECT_EQ(DefaultDataFileName(files), "LINKVLT.DAT") << "no settings file at all";
  testing_support::WriteBytes(files.beside_program, "[General]\r\nDataFile=  shared.dat \r\n");
  EXPECT_EQ(DefaultDataFileName(files), "shared.dat");
  testing_support::WriteBytes(files.user, "[General]\nDataFile=/home/me/sites.dat\n");
  EXPECT_EQ(DefaultDataFileName(files), "/home/me/sites.dat");
  for (const char* name : {"caf\xC3\xA9.dat",
                           "x\xE2\x82\xAC"
                           "y.dat",
                           "\xFF.dat"}) {
    testing_support::WriteBytes(files.user, std::string("[General]\nDataFile=") + name + "\n");
    EXPECT_EQ(DefaultDataFileName(files), name) << "the setting's own bytes";
  }
  testing_support::WriteBytes(files.user, "[General]\nDataFile=   \n");
  EXPECT_EQ(DefaultDataFileName(files), "LINKVLT.DAT") << "blank: the built-in default";
}

}  // namespace
}  // namespace settings
