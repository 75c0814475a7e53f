// The password report reached with R in the site list: its findings over a
// table with empty, weak, reused and breached passwords, whole and marked,
// sites opened from it, its printout, and hash files it cannot use.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/common/pwned_file.h"
#include "support/program_fixture.h"
#include "toolkit/screen/keys.h"

namespace {

using testing_support::JoinLines;
using testing_support::ProgramTest;
using testing_support::PwnedLines;
using testing_support::ReadBytes;
using testing_support::SiteFields;
using testing_support::WriteBytes;

// A site's place here is the number the report shows, counted from 1, so foxtrot is 6. The last
// field is the password: alpha has none, bravo and foxtrot have weak ones, delta and echo share
// one, and golf's is strong but is put in the breach file. Charlie must give no finding, so
// changing a row changes the expected counts and lines below.
const std::vector<SiteFields> kSites = {
    {"alpha", "http://a", "", "u", ""},
    {"bravo", "http://b", "", "u", "iloveyou"},
    {"charlie", "http://c", "", "u", "Xk7#pQ2m!Lz9@wR"},
    {"delta", "http://d", "", "u", "T4m%9zQ!rB2x&Lp"},
    {"echo", "http://e", "", "u", "T4m%9zQ!rB2x&Lp"},
    {"foxtrot", "http://f", "", "u", "qwerty"},
    {"golf", "http://g", "", "u", "N0tInAnyL1st!7q"},
};

// The helpers only queue keys; nothing is played until RunProgram, so a test must queue its whole
// script first.
class PasswordReportTest : public ProgramTest {
 protected:
  PasswordReportTest() {
    WriteSites(kSites);
    WriteBytes(dir.File("pwned.txt"),
               JoinLines(PwnedLines({{"iloveyou", 9545824}, {"N0tInAnyL1st!7q", 2}}, 3000)));
    UsePwnedFile(dir.File("pwned.txt"));
  }
  // Must be called before RunProgram. A test that needs another hash file calls it again to
  // replace the constructor's choice.
  void UsePwnedFile(const std::string& name) {
    WriteBytes(dir.File("LINKVLT.INI"), "[General]\r\nPwnedPasswords=" + name + "\r\n");
  }
  // Dismisses the About box, opens the list and the report.
  void OpenReport() { backend.PushKeys({tk::kKeyEnter, 'l', 'r'}); }
  // Prints the report to a text file through the listing's forms.
  void PrintTo(const std::string& name) {
    backend.PushKeys({tk::AltKey('p'), tk::kKeyEnter});  // printform: Text file
    backend.PushText(name);
    backend.PushKey(tk::kKeyEnter);
  }
};

TEST_F(PasswordReportTest, FindsEmptyWeakReusedAndBreachedAndPrintsNoPassword) {
  tk::Screen shot;
  OpenReport();
  Snapshot(&shot);
  PrintTo("report.txt");
  RunProgram();
  const std::string printed = ReadBytes(dir.File("report.txt"));
  // One site may stand under several kinds: bravo is both weak and breached. Lines go by kind,
  // then by site number.
  const std::vector<std::string> expected = {
      "7 sites: 1 empty, 2 weak, 2 reused in 1 group, 2 breached",
      "Empty        1  alpha                       no password",
      "Weak         2  bravo                       score 0",
      "Weak         6  foxtrot                     score 0",
      "Reused       4  delta                       group 1, 2 sites share it",
      "Reused       5  echo                        group 1, 2 sites share it",
      "Breached     2  bravo                       seen 9545824 times in breaches",
      "Breached     7  golf                        seen 2 times in breaches",
  };
  // Each search starts where the last line was found, so the printout must hold the lines in this
  // order; on the screen only their presence is checked.
  size_t at = 0;
  for (const std::string& line : expected) {
    const size_t found = printed.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << printed;
    at = found;
    EXPECT_NE(shot.ToString().find(line), std::string::npos) << line << "\n" << shot.ToString();
  }
  EXPECT_EQ(printed.find("charlie"), std::string::npos) << "a strong, unique password is fine";
  for (const SiteFields& site : kSites) {
    // Searching for alpha's empty password would match at position 0 and fail the check.
    if (!site[4].empty()) {
      EXPECT_EQ(printed.find(site[4]), std::string::npos) << site[4];
    }
  }
  // 21 bytes: two line ends (4), the 15 letters of the title with its space, and one more line end
  // (2).
  EXPECT_EQ(printed.substr(0, 21), "\r\n\r\nPassword Report\r\n");
}

TEST_F(PasswordReportTest, MarkedSitesAreCheckedAlone) {
  tk::Screen shot;
  // Marks delta and foxtrot: delta's twin is not among them.
  backend.PushKeys({tk::kKeyEnter, 'l', tk::kKeyDown, tk::kKeyDown, tk::kKeyDown, tk::kKeySpace,
                    tk::kKeyDown, tk::kKeyDown, tk::kKeySpace, 'r'});
  Snapshot(&shot);
  RunProgram();
  const std::string screen = shot.ToString();
  // With echo unmarked, delta's password occurs once among the checked sites, so it forms no
  // group.
  EXPECT_NE(screen.find("2 marked sites: 0 empty, 1 weak, 0 reused in 0 groups, 0 breached"),
            std::string::npos)
      << screen;
  EXPECT_NE(screen.find("Weak         6  foxtrot"), std::string::npos) << screen;
  // The search is case-sensitive: the summary's "0 reused" does not match, only a finding line
  // would.
  EXPECT_EQ(screen.find("Reused"), std::string::npos) << screen;
}

TEST_F(PasswordReportTest, EnterOpensTheSiteOfTheLineInTheRecordView) {
  tk::Screen in_view;
  tk::Screen back;
  OpenReport();
  // The first finding is alpha, so two steps down pass bravo and reach foxtrot.
  backend.PushKeys({tk::kKeyDown, tk::kKeyDown, tk::kKeyEnter});  // foxtrot's line
  Snapshot(&in_view);
  backend.PushKey(tk::kKeyEsc);
  Snapshot(&back);
  RunProgram();
  EXPECT_NE(in_view.ToString().find("foxtrot"), std::string::npos) << in_view.ToString();
  // The name stands in the report too; the address shows that the site itself was opened.
  EXPECT_NE(in_view.ToString().find("http://f"), std::string::npos) << in_view.ToString();
  EXPECT_NE(back.ToString().find("Password Report"), std::string::npos) << back.ToString();
}

TEST_F(PasswordReportTest, AHashFileItCannotUseIsNamedAndNothingIsCalledBreached) {
  struct Case {
    const char* what;
    std::string bytes;  // empty: no file
    std::string note;
  };
  std::vector<std::string> lines = PwnedLines({{"iloveyou", 5}}, 3000);
  // Joined before the reversal below, so this copy stays in sorted order.
  const std::string good = JoinLines(lines);
  std::reverse(lines.begin(), lines.end());
  const std::vector<Case> cases = {
      {"missing", "", "cannot be opened"},
      {"cut short", good.substr(0, good.size() - 9), "ends in the middle of a line"},
      {"not sorted", JoinLines(lines), "is not sorted by hash"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = dir.File(std::string("hashes-") + c.what);
    // The missing case writes nothing, and each case has its own file name, so no earlier case's
    // file can stand in for it.
    if (!c.bytes.empty()) WriteBytes(name, c.bytes);
    UsePwnedFile(name);
    tk::Screen shot;
    OpenReport();
    Snapshot(&shot);
    RunProgram();
    const std::string screen = shot.ToString();
    EXPECT_NE(screen.find("Breaches not checked: "), std::string::npos) << screen;
    EXPECT_NE(screen.find(c.note), std::string::npos) << screen;
    // The capital and the trailing space keep this from matching the "Breaches not checked" note.
    EXPECT_EQ(screen.find("Breached "), std::string::npos) << screen;
    // The text stops before any breach count, which these cases leave open.
    EXPECT_NE(screen.find("7 sites: 1 empty, 2 weak, 2 reused in 1 group"), std::string::npos)
        << "the rest of the report stands";
  }
}

}  // namespace
