// The find menu on the whole program: a long-field file's search string is
// typed as UTF-8 and the pass shows what holds it; a table of the other
// layout taken up between the form and the pass is not searched for a
// string the form never asked for.
#include "app/find_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "support/long_table_fixture.h"
#include "support/program_fixture.h"
#include "toolkit/screen/keys.h"

namespace {

using testing_support::ProgramTest;

class FindMenuTest : public ProgramTest {
 protected:
  void WriteLong() {
    testing_support::WriteBytes(
        dir.File("SITES.DAT"), testing_support::LongTableBytes(testing_support::ManyScriptSites()));
  }
  void Look(std::string* screen) {
    backend.PushAction([this, screen] { *screen = backend.screen().ToUtf8(); });
  }
};

TEST_F(FindMenuTest, ALongFileIsSearchedForTheUtf8Typed) {
  WriteLong();
  std::string viewing, summary;
  backend.PushKeys({tk::kKeyEnter, 'f', 'n'});
  backend.PushUtf8("straße");
  backend.PushKey(tk::kKeyEnter);
  Look(&viewing);
  backend.PushKey(tk::kKeyEnter);
  Look(&summary);
  backend.PushKey(tk::kKeyEnter);
  EXPECT_EQ(RunProgram(), 0) << errors.str();
  EXPECT_NE(viewing.find("Viewing Record # 4 of  5"), std::string::npos) << viewing;
  EXPECT_NE(summary.find("Found  1 matches containing 'straße'"), std::string::npos) << summary;
}

TEST_F(FindMenuTest, ATableOfTheOtherLayoutTakenUpMeanwhileIsNotSearched) {
  WriteSites({{"alpha", "a.example"}, {"beta", "b.example"}});
  std::string noticed, after;
  backend.PushKeys({tk::kKeyEnter, 'f', 'n'});
  backend.PushText("alpha");
  // Another program puts a long-field file in its place before the pass:
  // its string, never typed, is empty and would match every site.
  RenameOverDataFile(testing_support::LongTableBytes(testing_support::ManyScriptSites()));
  backend.PushKey(tk::kKeyEnter);
  Look(&noticed);
  backend.PushKey(tk::kKeyEnter);
  Look(&after);
  backend.PushKey(tk::kKeyEnter);
  EXPECT_EQ(RunProgram(), 0) << errors.str();
  EXPECT_NE(noticed.find("Another program changed the data file"), std::string::npos) << noticed;
  EXPECT_NE(after.find("Number of sites: 5"), std::string::npos) << after;
  EXPECT_EQ(after.find("Viewing Record"), std::string::npos) << after;
  EXPECT_EQ(after.find("Search Complete"), std::string::npos) << after;
}

}  // namespace
