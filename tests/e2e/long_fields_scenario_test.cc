// A DOS file's password field too short for a pasted password, turned into
// the long-field layout from the entry form; the long site then edited with
// a CJK name, on the installed program in tmux.
#include <gtest/gtest.h>

#include <string>

#include "e2e/scenario_support.h"

namespace scenarios {
namespace {

const Site kAlpha{"alpha", "http://alpha.example", "news", "anna", "pw-alpha", "first site"};
const Site kBravo{"bravo", "http://bravo.example", "shop", "bert", "pw-bravo", "second site"};
const std::string kLongMagic = "\x1aLVLONG\n";
const std::string kPassword = "correct-horse-battery-staple";
const std::string kTokyo = "\xe6\x9d\xb1\xe4\xba\xac";              // 東京
const std::string kTower = "\xe3\x82\xbf\xe3\x83\xaf\xe3\x83\xbc";  // タワー

bool Holds(const std::string& bytes, const std::string& text) {
  return bytes.find(text) != std::string::npos;
}

TEST_F(ScenarioTest, APasteTooLongForADosFieldTurnsTheFileLongAndACjkNameIsEdited) {
  const std::string dos = Table({kAlpha, kBravo});
  WriteBytes(File("SITES.DAT"), dos);
  ASSERT_TRUE(Start("SITES.DAT"));
  Press("g");
  ASSERT_TRUE(Shows("Record number:"));
  Type("2");
  Press("Enter");
  ASSERT_TRUE(Shows("Viewing Record # 2 of  2"));
  Press("e");
  ASSERT_TRUE(Shows("Site Details"));
  tmux.SendKeys({"Tab", "Tab", "Tab", "Tab"});
  tmux.Paste(kPassword);
  ASSERT_TRUE(Shows("Pasted text cut to 15 of 28 characters"));
  ASSERT_TRUE(Shows("into the long-field layout, which keeps fields whole?"));
  Press("M-y");
  ASSERT_TRUE(Shows("The DOS file was kept as SITES.DAT.old"));
  Press("Enter");
  ASSERT_TRUE(Hides("was kept as"));
  // Back to the name, whose end takes characters no DOS field could.
  tmux.SendKeys({"BTab", "BTab", "BTab", "BTab", "End"});
  Type(" " + kTokyo);
  ASSERT_TRUE(Shows("Name Of Site:  bravo " + kTokyo));
  Press("Enter");
  ASSERT_TRUE(Hides("Site Details"));
  ASSERT_TRUE(Shows("Name Of Site:    bravo " + kTokyo));
  EXPECT_TRUE(Shows("Created: "));
  const auto turned = [&] {
    const std::string bytes = ReadBytes(File("SITES.DAT"));
    return bytes.rfind(kLongMagic, 0) == 0 && Holds(bytes, kPassword) &&
           Holds(bytes, "bravo " + kTokyo);
  };
  EXPECT_TRUE(testing_support::PollUntil(turned)) << Shown(ReadBytes(File("SITES.DAT")));
  EXPECT_EQ(ReadBytes(File("SITES.DAT.old")), dos);
  Press("Escape");
  ASSERT_TRUE(Hides("Viewing Record"));
  Press("x");
  ASSERT_EQ(ExitStatus(), 0);
  tmux.Kill();  // the pane's session, for the next start

  // The long file opens again; its CJK name is edited where it ends.
  ASSERT_TRUE(Start("SITES.DAT"));
  ASSERT_TRUE(Shows("Number of sites: 2"));
  Press("g");
  ASSERT_TRUE(Shows("Record number:"));
  Type("2");
  Press("Enter");
  ASSERT_TRUE(Shows("Name Of Site:    bravo " + kTokyo));
  Press("e");
  ASSERT_TRUE(Shows("Name Of Site:  bravo " + kTokyo));
  Press("End");
  Type(kTower);
  Press("Enter");
  ASSERT_TRUE(Shows("Name Of Site:    bravo " + kTokyo + kTower));
  const auto edited = [&] {
    const std::string bytes = ReadBytes(File("SITES.DAT"));
    return Holds(bytes, "bravo " + kTokyo + kTower) && Holds(bytes, kPassword);
  };
  EXPECT_TRUE(testing_support::PollUntil(edited)) << Shown(ReadBytes(File("SITES.DAT")));
  Press("Escape");
  ASSERT_TRUE(Hides("Viewing Record"));
  Press("x");
  ASSERT_EQ(ExitStatus(), 0);
}

}  // namespace
}  // namespace scenarios
