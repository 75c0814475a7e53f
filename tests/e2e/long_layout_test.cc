// A long-field data file under the installed program in a real terminal: it
// opens at start with its count, one put in place of the open file by
// another program is taken up in its layout, and the sort sorts it as a long
// file, every byte of its sites kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/scenario_support.h"

namespace scenarios {
namespace {

const Site kAlpha{"alpha", "http://alpha.example", "", "", "", ""};
const Site kBravo{"bravo", "http://bravo.example", "", "", "", ""};

std::string U16(size_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

// One site as the format page lays it out: id (16 bytes of `id`), times,
// the six lengths, the texts.
std::string SiteBytes(char id, const std::string& name, const std::string& password) {
  std::string bytes(16, id);
  bytes += std::string(16, '\x01');  // created, changed
  bytes += U16(name.size()) + U16(0) + U16(0) + U16(0) + U16(password.size()) + U16(0);
  return bytes + name + password;
}

// A long-field file of these sites, byte for byte, with no help from the program.
std::string LongFile(const std::vector<std::string>& sites) {
  std::string bytes("\x1aLVLONG\n\x01\x00\x06\x00", 12);
  bytes += std::string("\xff\x00\x00\x08\x40\x00\xff\x00\xff\x00\x00\x04", 12);
  bytes += std::string(1, static_cast<char>(sites.size())) + std::string(7, '\0');
  for (const std::string& site : sites) bytes += site;
  return bytes;
}

const std::string kRussian = SiteBytes('\x5a', "\xd0\x9f\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c",
                                       "correct-horse-battery-staple");  // Пароль
const std::string kZebra = SiteBytes('\x33', "zebra", "");
const std::string kApple = SiteBytes('\x44', "\xc3\x84pfel", "");  // Äpfel

class LongLayoutTest : public ScenarioTest {};

TEST_F(LongLayoutTest, ALongFileOpensAndOneRenamedOverTheOpenFileIsSortedAsALongFile) {
  const std::string name = File("SITES.DAT");
  WriteBytes(name, LongFile({kZebra, kApple}));
  ASSERT_TRUE(Start("SITES.DAT"));
  ASSERT_TRUE(Shows("Number of sites: 2"));
  Press("x");
  ASSERT_EQ(ExitStatus(), 0) << tmux.Capture();
  tmux.Kill();

  WriteBytes(name, Table({kBravo, kAlpha}));
  ASSERT_TRUE(Start("SITES.DAT"));
  ASSERT_TRUE(Shows("Number of sites: 2"));
  WriteBytes(File("SITES.NEW"), LongFile({kRussian, kZebra, kApple}));
  std::filesystem::rename(File("SITES.NEW"), name);
  Press("s");
  ASSERT_TRUE(Shows("Another program changed the data file"));
  Press("Enter");
  ASSERT_TRUE(Shows("Sort Complete!"));
  Press("Enter");
  ASSERT_TRUE(Shows("Number of sites: 3"));
  Press("x");
  ASSERT_EQ(ExitStatus(), 0) << tmux.Capture();
  tmux.Kill();
  // Äpfel (folded "apfel"), zebra, then the Cyrillic name: whole sites moved.
  EXPECT_TRUE(ReadBytes(name) == LongFile({kApple, kZebra, kRussian}));
}

}  // namespace
}  // namespace scenarios
