// A Bitwarden export imported into a DOS data file on the installed
// program in tmux: the question names the sites that would be cut, and the
// long layout keeps them whole.
#include <gtest/gtest.h>

#include <string>

#include "e2e/scenario_support.h"

namespace scenarios {
namespace {

// Drives one import from the keyboard and checks both the screens and the files. A one-site DOS
// table and a two-row CSV are written first; the keys then choose to add the rows and to go long,
// and the bytes on disk are compared at the end. Screens that the next key depends on are
// asserted, since a key sent to another screen would do something else.
const Site kAlpha{"alpha", "http://alpha.example", "news", "anna", "pw-alpha", "first site"};
const std::string kLongMagic = "\x1aLVLONG\n";
// 32 characters, more than the 15 bytes of a DOS record's password field.
const std::string kPassword = "Xk9$mP2vQw8#Lr5!Zt7&Nb3*Hy6@Jc4%";
const std::string kVk = "\xd0\x92\xd0\x9a\xd0\xbe\xd0\xbd\xd1\x82\xd0\xb0\xd0\xba\xd1\x82\xd0\xb5";

bool Holds(const std::string& bytes, const std::string& text) {
  return bytes.find(text) != std::string::npos;
}

TEST_F(ScenarioTest, AnImportThatADosFileWouldCutTurnsItLong) {
  const std::string dos = Table({kAlpha});
  WriteBytes(File("SITES.DAT"), dos);
  WriteBytes(File("BW.CSV"),
             "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,"
             "login_password,login_totp\n"
             ",,login,Vault,,,0,https://vault.example,john.smith@example.org," +
                 kPassword + ",\n,,login," + kVk + ",,,0,https://vk.com,ivan,pw,\n");
  ASSERT_TRUE(Start("SITES.DAT"));
  Press("i");
  ASSERT_TRUE(Shows("replace all your sites?"));
  Press("a");
  ASSERT_TRUE(Shows("Import Which File"));
  Type("BW.CSV");
  Press("Enter");
  ASSERT_TRUE(Shows("2 sites of BW.CSV do not fit this DOS data file:"));
  EXPECT_TRUE(Shows("cut: Username, Password"));
  EXPECT_TRUE(Shows(kVk));
  EXPECT_TRUE(FileHolds(File("SITES.DAT"), dos)) << "nothing written before the answer";
  Press("l");
  ASSERT_TRUE(Shows("Import Complete!"));
  EXPECT_TRUE(Shows("Imported  2 records."));
  EXPECT_TRUE(Shows("The data file is now in the long-field layout"));
  const std::string bytes = ReadBytes(File("SITES.DAT"));
  // rfind with position 0 matches only at the start, so this tests for a prefix.
  EXPECT_EQ(bytes.rfind(kLongMagic, 0), 0u);
  EXPECT_TRUE(Holds(bytes, kPassword) && Holds(bytes, kVk) &&
              Holds(bytes, "john.smith@example.org"));
  // The table from before the import stays beside the new one, byte for byte.
  EXPECT_EQ(ReadBytes(File("SITES.DAT.old")), dos);
  Press("Enter");
  // The one site already there plus the two imported.
  ASSERT_TRUE(Shows("Number of sites: 3"));
  Press("x");
}

}  // namespace
}  // namespace scenarios
