// A data file in the long-field layout, put in place of the open file by
// another program while the installed program runs in a real terminal: the
// program says why it does not take it up and never writes over it, however
// the user goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/scenario_support.h"

namespace scenarios {
namespace {

const Site kAlpha{"alpha", "http://alpha.example", "", "", "", ""};
const Site kBravo{"bravo", "http://bravo.example", "", "", "", ""};

// One site named "Пароль" with a 28-character password, written byte for
// byte as the format page lays it out, with no help from the program.
std::string LongFile() {
  const std::string name = "\xd0\x9f\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c";
  const std::string password = "correct-horse-battery-staple";
  std::string bytes("\x1aLVLONG\n\x01\x00\x06\x00", 12);
  bytes += std::string("\xff\x00\x00\x08\x40\x00\xff\x00\xff\x00\x00\x04", 12);
  bytes += std::string("\x01\x00\x00\x00\x00\x00\x00\x00", 8);  // one site, no tombstones
  bytes += std::string(16, '\x5a');                               // its id
  bytes += std::string(16, '\x00');                               // created, changed
  bytes += std::string(1, static_cast<char>(name.size())) + '\0';
  bytes += std::string(6, '\0');
  bytes += std::string(1, static_cast<char>(password.size())) + '\0';
  bytes += std::string(2, '\0');
  return bytes + name + password;
}

class LongLayoutTest : public ScenarioTest {};

TEST_F(LongLayoutTest, ALongFileRenamedOverTheOpenFileIsNeverWrittenOver) {
  const std::string name = File("SITES.DAT");
  WriteBytes(name, Table({kBravo, kAlpha}));
  ASSERT_TRUE(Start("SITES.DAT"));
  ASSERT_TRUE(Shows("Number of sites: 2"));

  const std::string replacement = LongFile();
  WriteBytes(File("SITES.NEW"), replacement);
  std::filesystem::rename(File("SITES.NEW"), name);

  // A sort would write every record back.
  Press("s");
  ASSERT_TRUE(Shows("long-field layout"));
  Press("Enter");
  ASSERT_TRUE(Hides("long-field layout"));
  Press("x");
  ASSERT_EQ(ExitStatus(), 0) << tmux.Capture();
  tmux.Kill();
  EXPECT_TRUE(ReadBytes(name) == replacement);
}

}  // namespace
}  // namespace scenarios
