// The program's screens driven on the headless back-end: a toolkit with the
// real resource and help files, a site state on a data file in a temporary
// folder (also the current folder while the test runs), and helpers to lay
// down sites and read the data file back.
//
//   backend.PushText("n");        // keys the user will type
//   Run([&] { view::ViewRecord(ui, state, n, print); });
//   EXPECT_EQ(Row(2), ...);       // the screen as last shown
//
// When the pushed keys run out the toolkit ends the session; Run catches
// that, so a test can stop anywhere and look at the screen.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sites/site_record.h"
#include "sites/site_state.h"
#include "support/common/temp_dir.h"
#include "toolkit/headless_backend.h"
#include "toolkit/toolkit.h"
#include "ui/ui_context.h"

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

class ScreenTest : public ::testing::Test {
 protected:
  ScreenTest();
  ~ScreenTest() override;

  // Writes the data file anew with these sites and reopens it.
  void WriteSites(const std::vector<SiteFields>& sites);
  void WriteSettings(const std::string& text);  // LINKVLT.INI in the folder
  std::string DataBytes() const { return ReadBytes(state.data_file_name); }
  // The names (trimmed SiteName) of the data file's records, in order.
  std::vector<std::string> StoredNames() const;

  // Runs f; returns true when it returned by itself, false when the pushed
  // keys ran out first (the session ended inside it).
  bool Run(const std::function<void()>& f);

  // Screen text as last shown: 1-based row, and 1-based column + length.
  std::string Row(int row) const;
  std::string Text(int row, int col, int len) const;
  uint8_t Attr(int row, int col) const;
  // True when some row of the screen contains text.
  bool ScreenHas(const std::string& text) const;

  TempDir dir;
  ScopedChdir in_dir{dir.path()};
  tk::HeadlessBackend backend;
  tk::Toolkit toolkit{backend};
  ui::UiContext ui{toolkit};
  sites::SiteState state;
};

}  // namespace testing_support
