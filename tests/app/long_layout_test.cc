// A data file in the long-field layout under the whole program: it opens at
// start and by Open data file, a long file put in place of the open one is
// taken up in its layout, and the sort then sorts it as a long file, its
// sites whole.
#include <gtest/gtest.h>

#include <string>

#include "sites/long_layout/long_table.h"
#include "support/common/passphrase_pipe.h"
#include "support/common/sealed_bytes.h"
#include "support/program_fixture.h"
#include "toolkit/screen/keys.h"

namespace app {
namespace {

using testing_support::ReadBytes;
using testing_support::TableBytes;
using testing_support::WriteBytes;

class LongLayoutTest : public testing_support::ProgramTest {
 protected:
  // Two sites out of order, the first with a name and password no DOS
  // record holds.
  static sites::LongTable TwoSites() {
    sites::LongTable table;
    table.sites.resize(2);
    table.sites[0].id.fill(1);
    table.sites[0].Text(sites::Field::kSiteName) =
        "\xc3\x9c"
        "ber \xe6\x9d\xb1\xe4\xba\xac";  // Über 東京
    table.sites[0].Text(sites::Field::kPassword) = "correct-horse-battery-staple";
    table.sites[1].id.fill(2);
    table.sites[1].Text(sites::Field::kSiteName) = "alpha";
    return table;
  }
  static std::string LongFile() {
    std::string bytes;
    sites::SerializeLongTable(TwoSites(), &bytes);
    return bytes;
  }
  sites::LongTable OnDisk(const std::string& name) {
    const std::string bytes = ReadBytes(dir.File(name));
    sites::LongTable table;
    const platform::Status parsed = sites::ParseLongTable(
        {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, name, &table);
    EXPECT_TRUE(parsed.ok()) << parsed.message();
    return table;
  }
};

TEST_F(LongLayoutTest, ALongFileOpensAtStartAndByOpenDataFile) {
  const std::string file = LongFile();
  WriteBytes(dir.File("SITES.DAT"), file);
  WriteSites({{"beta"}}, "DOS.DAT");
  tk::Screen at_start;
  backend.PushKey(tk::kKeyEnter);
  Snapshot(&at_start);
  // Over to a DOS file and back to the long one.
  backend.PushKey('o');
  backend.PushText("DOS.DAT");
  backend.PushKey(tk::kKeyEnter);
  tk::Screen on_dos;
  Snapshot(&on_dos);
  backend.PushKey('o');
  backend.PushText("SITES.DAT");
  backend.PushKey(tk::kKeyEnter);
  tk::Screen back;
  Snapshot(&back);
  backend.PushKey('x');
  ASSERT_EQ(RunProgram(), 0) << errors.str();
  EXPECT_NE(at_start.ToString().find("Number of sites: 2"), std::string::npos)
      << at_start.ToString();
  EXPECT_NE(on_dos.ToString().find("Number of sites: 1"), std::string::npos) << on_dos.ToString();
  EXPECT_NE(back.ToString().find("Number of sites: 2"), std::string::npos) << back.ToString();
  EXPECT_TRUE(ReadBytes(dir.File("SITES.DAT")) == file) << "opening writes nothing";
}

TEST_F(LongLayoutTest, ALongFileRenamedOverTheOpenFileIsTakenUpAndSortedAsALongFile) {
  WriteSites({{"beta"}, {"alpha"}, {"gamma"}});
  backend.PushKey(tk::kKeyEnter);
  RenameOverDataFile(LongFile());
  backend.PushKey('s');
  tk::Screen sorted;
  Snapshot(&sorted);
  backend.PushKeys({tk::kKeyEnter, tk::kKeyEnter, tk::kKeyEsc});
  tk::Screen after;
  Snapshot(&after);
  backend.PushKey('x');
  ASSERT_EQ(RunProgram(), 0) << errors.str();
  const sites::LongTable table = OnDisk("SITES.DAT");
  const sites::LongTable before = TwoSites();
  ASSERT_EQ(table.sites.size(), 2u);
  // "alpha" before "Über ..." (folded "uber"), the sites whole, ids kept.
  EXPECT_EQ(table.sites[0], before.sites[1]);
  EXPECT_EQ(table.sites[1], before.sites[0]);
  EXPECT_NE(after.ToString().find("Number of sites: 2"), std::string::npos) << after.ToString();
}

// --long and --dos as a script runs them: plain, encrypted with the
// passphrase on a descriptor, and the refusal that names what would be cut.
TEST_F(LongLayoutTest, TheLayoutCommandsTurnFilesBackAndForth) {
  const std::string dos = TableBytes({{"beta", "https://b.example/"}, {"\x84rger", "", "", "ann"}});
  for (const bool sealed : {false, true}) {
    SCOPED_TRACE(sealed ? "encrypted" : "plain");
    WriteBytes(dir.File("SITES.DAT"), sealed ? testing_support::SealedBytes(dos) : dos);
    const auto run = [&](const std::string& option) {
      output.str("");
      errors.str("");
      testing_support::PassphrasePipe pipe(std::string(testing_support::kTestPassphrase) + "\n");
      if (sealed) return RunProgram({option, "--passphrase-fd", pipe.fd(), "SITES.DAT"});
      return RunProgram({option, "SITES.DAT"});
    };
    const auto table = [&] {
      const std::string bytes = ReadBytes(dir.File("SITES.DAT"));
      return sealed ? testing_support::UnsealedBytes(bytes).value_or("") : bytes;
    };
    ASSERT_EQ(run("--long"), 0) << errors.str();
    EXPECT_EQ(output.str(), "linkvlt: SITES.DAT is in the long-field layout (2 sites)\n");
    EXPECT_TRUE(table().starts_with("\x1aLVLONG\n"));
    EXPECT_EQ(run("--long"), 1);
    EXPECT_NE(errors.str().find("is in the long-field layout already"), std::string::npos);
    ASSERT_EQ(run("--dos"), 0) << errors.str();
    EXPECT_TRUE(table() == dos) << "the DOS file comes back byte for byte";
  }

  WriteBytes(dir.File("SITES.DAT"), LongFile());
  output.str("");
  EXPECT_EQ(RunProgram({"--dos", "SITES.DAT"}), 1);
  EXPECT_NE(errors.str().find("linkvlt: site 1 (\xc3\x9c"
                              "ber \xe6\x9d\xb1\xe4\xba\xac), Name Of "
                              "Site: holds characters code page 437 lacks\n"),
            std::string::npos)
      << errors.str();
  EXPECT_NE(errors.str().find("Password: longer than 15 characters"), std::string::npos);
  EXPECT_TRUE(ReadBytes(dir.File("SITES.DAT")) == LongFile());
  ASSERT_EQ(RunProgram({"--dos", "--cut", "SITES.DAT"}), 0) << errors.str();
  EXPECT_NE(output.str().find("(2 sites, 2 fields cut)"), std::string::npos) << output.str();
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")).size(), 2u * 192);
}

}  // namespace
}  // namespace app
