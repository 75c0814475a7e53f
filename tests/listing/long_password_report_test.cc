// The password report over a long-field file: passwords checked whole (a
// shared start is no reuse, a breach is looked up by the whole password),
// UTF-8 passwords as typed, names in their column by display width, and the
// printout in the file's listing encodings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/listing_fixture.h"
#include "listing/password_report.h"
#include "listing/report_listing.h"
#include "support/common/pwned_file.h"
#include "support/program_fixture.h"
#include "toolkit/screen/keys.h"

namespace listing {
namespace {

using testing_support::JoinLines;
using testing_support::PwnedLines;
using testing_support::Repeated;
using testing_support::WriteBytes;

const std::string kTower = "\xe6\x9d\xb1\xe4\xba\xac\xe3\x82\xbf\xe3\x83\xaf\xe3\x83\xbc";
const std::string kCyrillic = "\xd0\x9f\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c";  // Пароль
const std::string kShared = "Xk7#pQ2m!Lz9@wR";  // 15 characters: all a DOS field keeps

class LongPasswordReportTest : public listing_testing::ListingScreenTest {
 protected:
  void SetUp() override {
    WriteLongSites({
        {"alpha", "http://a"},
        {"bravo", "http://b", "", "", kShared + "-first-of-two"},
        {"charlie", "http://c", "", "", kShared + "-second-of-two"},
        {kTower, "http://d", "", "", Repeated("T4m%9zQ!rB2x&Lp", 13)},  // 195 characters
        {"echo", "http://e", "", "", Repeated("T4m%9zQ!rB2x&Lp", 13)},
        {"foxtrot", "http://f", "", "", "correct-horse-battery-staple"},
        {kCyrillic, "http://g", "", "", kCyrillic + "#2026!ok"},
    });
    // Only the whole password of foxtrot is breached; the 15 characters a
    // DOS field would have kept of it are another password of their own.
    WriteBytes(dir.File("pwned.txt"), JoinLines(PwnedLines({{"correct-horse-battery-staple", 7},
                                                            {"correct-horse-b", 99},
                                                            {kShared, 5},
                                                            {kCyrillic + "#2026!ok", 3}},
                                                           2000)));
  }

  PasswordReport Report() { return MakePasswordReport(state, dir.File("pwned.txt")); }

  static std::vector<std::string> LinesOf(const PasswordReport& report, Finding finding) {
    std::vector<std::string> lines;
    for (const ReportLine& line : report.lines)
      if (line.finding == finding) lines.emplace_back(line.text);
    return lines;
  }
};

TEST_F(LongPasswordReportTest, ChecksWholePasswords) {
  const PasswordReport report = Report();
  EXPECT_EQ(report.layout, sites::Layout::kLong);
  EXPECT_EQ(report.sites_checked, 7);
  EXPECT_EQ(report.breach_note, "");
  EXPECT_EQ(LinesOf(report, Finding::kEmpty),
            std::vector<std::string>{"Empty        1  alpha                       no password"});
  // The name is in its 26 columns by the width it takes: ten for the tower.
  EXPECT_EQ(LinesOf(report, Finding::kReused),
            (std::vector<std::string>{
                "Reused       4  " + kTower + std::string(16, ' ') + "  group 1, 2 sites share it",
                "Reused       5  echo                        group 1, 2 sites share it"}));
  EXPECT_EQ(
      LinesOf(report, Finding::kBreached),
      (std::vector<std::string>{
          "Breached     6  foxtrot                     seen 7 times in breaches",
          "Breached     7  " + kCyrillic + std::string(20, ' ') + "  seen 3 times in breaches"}));
  EXPECT_EQ(report.reused_groups, 1);
}

TEST_F(LongPasswordReportTest, MarkedSitesAlone) {
  for (const int n : {2, 3, 4}) state.marks.Toggle(n);
  const PasswordReport report = Report();
  EXPECT_TRUE(report.marked_only);
  EXPECT_EQ(report.sites_checked, 3);
  EXPECT_EQ(report.reused_groups, 0) << "bravo and charlie only begin alike; echo is not marked";
  EXPECT_EQ(report.breached, 0);
}

TEST_F(LongPasswordReportTest, PrintoutInTheFileListingEncodings) {
  const PasswordReport report = Report();
  const std::pmr::string text = ReportListingText(ListingFormat::kTextFile, report);
  EXPECT_NE(text.find("Reused       4  " + kTower + std::string(18, ' ') + "group 1"),
            std::string::npos)
      << text;
  const std::pmr::string printed = ReportListingText(ListingFormat::kPrinter, report);
  EXPECT_NE(printed.find("Reused       4  ? ? ? ? ? " + std::string(18, ' ') + "group 1"),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("Breached     7  ??????" + std::string(22, ' ') + "seen 3"),
            std::string::npos)
      << printed;
  const std::pmr::string page = ReportListingText(ListingFormat::kHtml, report);
  EXPECT_NE(page.find("<META charset=\"UTF-8\">"), std::string::npos) << page;
  EXPECT_NE(page.find("Breached     7  " + kCyrillic + " "), std::string::npos) << page;
  for (const std::string_view out :
       {std::string_view(text), std::string_view(printed), std::string_view(page)}) {
    EXPECT_EQ(out.find("correct-horse"), std::string::npos) << "no password is printed";
    EXPECT_EQ(out.find(kShared), std::string::npos) << "no password is printed";
  }
  // A line in code page 437, as the printer's listing has it.
  EXPECT_EQ(std::string_view(ReportLineInCp437(report, report.lines.back())),
            "Breached     7  ??????" + std::string(22, ' ') + "seen 3 times in breaches");
}

// R in the site list of a long-field file: the report's window over the
// table in memory, its list in UTF-8 as the site list's is.
class LongPasswordReportProgramTest : public testing_support::ProgramTest {};

TEST_F(LongPasswordReportProgramTest, TheWindowListsTheFindings) {
  WriteBytes(dir.File("SITES.DAT"),
             testing_support::LongTableBytes({{"alpha", "http://a"},
                                              {kCyrillic, "http://b", "", "", kShared + "-1"},
                                              {"charlie", "http://c", "", "", kShared + "-1"},
                                              {"delta", "http://d", "", "", kShared + "-2"}}));
  tk::Screen shot;
  backend.PushKeys({tk::kKeyEnter, 'l', 'r'});
  Snapshot(&shot);
  EXPECT_EQ(RunProgram(), 0) << errors.str();
  const std::string screen = shot.ToUtf8();
  EXPECT_NE(screen.find("4 sites: 1 empty, 0 weak, 2 reused in 1 group"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("Reused       2  " + kCyrillic + std::string(22, ' ') +
                        "group 1, 2 sites share it"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("Reused       4"), std::string::npos) << screen;
}

}  // namespace
}  // namespace listing
