#include "view/record_printout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "support/common/temp_dir.h"
#include "support/screen_fixture.h"

namespace {

using testing_support::ReadBytes;
using testing_support::TempDir;

tk::PrintSettings Settings(uint8_t port, const std::string& name, uint8_t append, uint8_t copies) {
  tk::PrintSettings s{};
  std::string padded = name;
  padded.resize(sizeof s.file_name, ' ');
  std::copy(padded.begin(), padded.end(), s.file_name);
  s.port = port;
  s.append = append;
  s.copies = copies;
  return s;
}

const sites::SiteRecord kSite =
    testing_support::MakeSite({"Name", "http://a.example/", "Type", "user", "pass", "A comment"});

std::string Lines(const std::string& lead) {
  return lead + " Name Of Site:      Name" + std::string(28, ' ') + "\r\n\r\n" +
         " Address:           http://a.example/" + std::string(43, ' ') + "\r\n\r\n" +
         " Type Of Site:      Type" + std::string(11, ' ') + "\r\n\r\n" +
         " Username:          user" + std::string(11, ' ') + "\r\n\r\n" +
         " Password:          pass" + std::string(11, ' ') + "\r\n\r\n" +
         " Comment:           A comment" + std::string(46, ' ') + "\r\n";
}

TEST(RecordPrintout, LeadingLinesDependOnTheTarget) {
  EXPECT_EQ(view::RecordPrintout(kSite, false), Lines("\r\n"));
  EXPECT_EQ(view::RecordPrintout(kSite, true), Lines("\r\n\r\n\r\n\r\n\r\n"));
}

TEST(RecordPrintout, FileNameLosesTrailingSpacesAndNuls) {
  struct Case {
    std::string bytes;
    std::string name;
  };
  const Case cases[] = {
      {std::string(60, '\0'), ""},
      {std::string(60, ' '), ""},
      {"OUT.TXT" + std::string(53, ' '), "OUT.TXT"},
      {"OUT.TXT" + std::string(3, ' ') + std::string(50, '\0'), "OUT.TXT"},
      {" lead and inner.txt" + std::string(41, ' '), " lead and inner.txt"},
      {std::string(60, 'x'), std::string(60, 'x')},
  };
  for (const Case& c : cases) {
    tk::PrintSettings s{};
    std::memcpy(s.file_name, c.bytes.data(), sizeof s.file_name);
    EXPECT_EQ(view::PrintoutFileName(s), c.name);
  }
}

class PrinterPortTest : public ::testing::Test {
 protected:
  TempDir dir;
  testing_support::ScopedChdir in_dir{dir.path()};
  // LPTn: goes to lp(n-1) in the folder; no spooler to fall back on.
  platform::PrinterRoutes routes{dir.path() + "/lp", "linkvault-test-no-such-spooler"};
};

TEST_F(PrinterPortTest, PortsOneToThreeReachTheirDevices) {
  for (int port = 1; port <= 3; ++port) {
    const std::string device = dir.File("lp" + std::to_string(port - 1));
    testing_support::WriteBytes(device, "");
    EXPECT_TRUE(
        view::PrintRecord(Settings(static_cast<uint8_t>(port), "", 0, 2), kSite, nullptr, routes)
            .ok());
    const std::string copy = Lines("\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(ReadBytes(device), copy + copy) << port;
  }
}

TEST_F(PrinterPortTest, PortsOutsideOneToThreePrintNothing) {
  for (const uint8_t port : {uint8_t{0}, uint8_t{4}, uint8_t{255}}) {
    EXPECT_FALSE(view::PrintRecord(Settings(port, "", 0, 1), kSite, nullptr, routes).ok());
    // Nothing lands in a file named after the port either.
    EXPECT_FALSE(testing_support::Exists(dir.File("LPT" + std::to_string(port) + ":")));
  }
}

TEST_F(PrinterPortTest, MissingDeviceAndSpoolerFail) {
  EXPECT_FALSE(view::PrintRecord(Settings(2, "", 0, 1), kSite, nullptr, routes).ok());
}

}  // namespace
