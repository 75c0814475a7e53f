// A site state on a data file in a temporary folder (also the current folder
// while the test runs), with helpers to lay down sites and read the data file
// back. Storage only: no screen, no toolkit.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sites/site_record.h"
#include "sites/site_state.h"
#include "support/common/temp_dir.h"

namespace testing_support {

// Six field values in record order; missing ones are empty.
using SiteFields = std::vector<std::string>;
sites::SiteRecord MakeSite(const SiteFields& fields);
// The data-file bytes of a table.
std::string TableBytes(const std::vector<SiteFields>& sites);
// The same sites as an import file: six CR LF lines a site.
std::string ImportText(const std::vector<SiteFields>& sites);
// Tables built from tables: a followed by b; without the given record
// numbers (1-based, ascending).
std::vector<SiteFields> Concat(std::vector<SiteFields> a, const std::vector<SiteFields>& b);
std::vector<SiteFields> Without(std::vector<SiteFields> table, std::vector<size_t> numbers);

class SiteFileTest : public ::testing::Test {
 protected:
  SiteFileTest();
  ~SiteFileTest() override;

  // Writes the data file anew with these sites and reopens it.
  void WriteSites(const std::vector<SiteFields>& sites);
  void WriteSettings(const std::string& text);  // LINKVLT.INI in the folder
  std::string DataBytes() const { return ReadBytes(state.data_file_name); }
  // The names (trimmed SiteName) of the data file's records, in order.
  std::vector<std::string> StoredNames() const;

  TempDir dir;
  ScopedChdir in_dir{dir.path()};
  sites::SiteState state;
};

}  // namespace testing_support
