// The program's screens driven on the headless back-end: a toolkit with the
// real resource and help files over the site state and data file of
// SiteFileTest.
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

#include "support/sites/site_file_fixture.h"
#include "toolkit/screen/headless_backend.h"
#include "toolkit/toolkit.h"
#include "ui/ui_context.h"

namespace testing_support {

class ScreenTest : public SiteFileTest {
 protected:
  ScreenTest();
  ~ScreenTest() override;

  // Runs f; returns true when it returned by itself, false when the pushed
  // keys ran out first (the session ended inside it).
  bool Run(const std::function<void()>& f);

  // Screen text as last shown: 1-based row, and 1-based column + length.
  std::string Row(int row) const;
  std::string Text(int row, int col, int len) const;
  uint8_t Attr(int row, int col) const;
  // True when some row of the screen contains text.
  bool ScreenHas(const std::string& text) const;

  tk::HeadlessBackend backend;
  tk::Toolkit toolkit{backend};
  ui::UiContext ui{toolkit};
};

}  // namespace testing_support
