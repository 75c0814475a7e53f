// A data file in the long-field layout is not opened by this version: at
// start, by Open data file and when one is put in place of the open file it
// is refused with its reason and never read as records, so nothing the
// program writes can ruin it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "sites/long_table.h"
#include "support/program_fixture.h"
#include "toolkit/keys.h"

namespace app {
namespace {

using testing_support::ReadBytes;
using testing_support::TableBytes;
using testing_support::WriteBytes;

class LongLayoutRefusalTest : public testing_support::ProgramTest {
 protected:
  // A long-field file of two sites, one of whose names (as CP437 records
  // would read it) sorts before the other.
  static std::string LongFile() {
    sites::LongTable table;
    table.sites.resize(2);
    table.sites[0].id[0] = 1;
    table.sites[0].Text(sites::Field::kSiteName) = "zulu";
    table.sites[1].id[0] = 2;
    table.sites[1].Text(sites::Field::kSiteName) = "alpha";
    std::string bytes;
    sites::SerializeLongTable(table, &bytes);
    return bytes;
  }

  static constexpr char kRefusal[] =
      "is in the long-field layout, which this version cannot open yet";
};

TEST_F(LongLayoutRefusalTest, AtStartTheProgramEndsWithTheReasonAndLeavesTheFile) {
  const std::string file = LongFile();
  WriteBytes(dir.File("SITES.DAT"), file);
  // Keys that would sort and add, were the file opened.
  backend.PushKeys({tk::kKeyEnter, 's', 'a'});
  backend.PushText("gnu");
  backend.PushKey(tk::kKeyEnter);
  EXPECT_EQ(RunProgram(), 1);
  EXPECT_EQ(errors.str(),
            std::string("linkvlt: cannot open data file SITES.DAT: ") + kRefusal + "\n");
  EXPECT_TRUE(ReadBytes(dir.File("SITES.DAT")) == file);
}

TEST_F(LongLayoutRefusalTest, OpenDataFileSaysWhyAndKeepsTheCurrentFileOpen) {
  const std::string file = LongFile();
  WriteBytes(dir.File("LONG.DAT"), file);
  WriteSites({{"beta"}, {"alpha"}});
  backend.PushKeys({tk::kKeyEnter, tk::kKeyEsc, 'o'});
  backend.PushText("LONG.DAT");
  backend.PushKey(tk::kKeyEnter);
  tk::Screen refused;
  Snapshot(&refused);
  backend.PushKey(tk::kKeyEnter);
  // The sort still works on the file that stayed open.
  backend.PushKey('s');
  tk::Screen after;
  Snapshot(&after);
  ASSERT_EQ(RunProgram(), 0) << errors.str();
  const std::string shown = refused.ToString();
  EXPECT_NE(shown.find("LONG.DAT is in the long-field layout, which this version"), std::string::npos) << shown;
  EXPECT_NE(shown.find("cannot open yet"), std::string::npos) << shown;
  EXPECT_NE(after.ToString().find("Number of sites: 2"), std::string::npos) << after.ToString();
  EXPECT_NE(after.ToString().find("SITES.DAT"), std::string::npos) << after.ToString();
  EXPECT_TRUE(ReadBytes(dir.File("LONG.DAT")) == file);
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), TableBytes({{"alpha"}, {"beta"}}));
}

TEST_F(LongLayoutRefusalTest, ALongFileRenamedOverTheOpenFileIsLeftAlone) {
  WriteSites({{"beta"}, {"alpha"}});
  const std::string replacement = LongFile();
  // An add tried after the report writes nothing either.
  int status = -1;
  const tk::Screen shown = SortAndAddAfterReplacement(replacement, &status);
  ASSERT_EQ(status, 0) << errors.str();
  EXPECT_NE(shown.ToString().find("replaced by a file in the long-field layout"), std::string::npos)
      << shown.ToString();
  EXPECT_TRUE(ReadBytes(dir.File("SITES.DAT")) == replacement);
}

}  // namespace
}  // namespace app
