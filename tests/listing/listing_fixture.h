// Shared pieces of the listing tests: a small table of sites whose names and
// addresses hold characters that mean something to the formats, printer ports
// that are plain files in the test folder, and the expected text pieces.
#pragma once

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/printer.h"
#include "sites/data_file.h"
#include "support/long_table_fixture.h"
#include "support/screen_fixture.h"

namespace listing_testing {

inline std::string Pad(const std::string& text, size_t width) {
  std::string out = text.substr(0, std::min(text.size(), width));
  out.resize(width, ' ');
  return out;
}

// Names and addresses of the three fixture sites, as typed.
inline const std::vector<testing_support::SiteFields>& FixtureSites() {
  static const std::vector<testing_support::SiteFields> sites = {
      {"Alpha Archive", "http://alpha.example/", "Web", "ann", "secret1", "first"},
      {"Tom & Jerry \"Fan\" Club", "http://tj.example/?a=1&b=2", "Fan", "tom", "pw2", ""},
      {"Zeta Zone For Very Long Names!!", "ftp://zeta.example/pub/with/a/rather/long/path/x", "FTP",
       "", "", "last"},
  };
  return sites;
}

inline const std::string kTitleLines = "\r\n\r\nList Of Internet Sites\r\n\r\n";

class ListingScreenTest : public testing_support::ScreenTest {
 protected:
  ListingScreenTest() {
    // LPTn: goes to lp(n-1) in the test folder; a missing one with no
    // spooler to fall back on prints nothing.
    routes.device_prefix = dir.File("lp");
    routes.spooler = dir.File("no-spooler");
  }

  // Writes the data file anew as a long-field file of these sites and
  // reopens it.
  void WriteLongSites(const std::vector<testing_support::SiteFields>& sites) {
    sites::CloseDataFile(state);
    testing_support::WriteBytes(state.data_file_name, testing_support::LongTableBytes(sites));
    EXPECT_TRUE(sites::ReopenDataFile(state).ok()) << "the long-field file just written";
    EXPECT_EQ(state.layout, sites::Layout::kLong);
  }

  // Makes the file that stands for port LPTn:.
  void ConnectPrinter(int n) {
    testing_support::WriteBytes(dir.File("lp" + std::to_string(n - 1)), "");
  }
  std::string Printed(int n) const {
    return testing_support::ReadBytes(dir.File("lp" + std::to_string(n - 1)));
  }

  // Names of the files in the test folder.
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names.insert(entry.path().filename().string());
    return names;
  }

  platform::PrinterRoutes routes;
};

}  // namespace listing_testing
