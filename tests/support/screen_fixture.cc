#include "support/screen_fixture.h"

#include "toolkit/toolkit.h"

namespace testing_support {

ScreenTest::ScreenTest() {
  ui.resource_file_name = SourcePath("resources/LINKVLT.RES");
  ui.help_file_name = SourcePath("resources/LINKVLT.HLP");
  toolkit.OpenDesktop(tk::DesktopSettings{});
}

ScreenTest::~ScreenTest() = default;

bool ScreenTest::Run(const std::function<void()>& f) {
  try {
    f();
    return true;
  } catch (const tk::SessionEnded&) {
    return false;
  }
}

std::string ScreenTest::Row(int row) const { return backend.screen().RowText(row - 1); }

std::string ScreenTest::Text(int row, int col, int len) const {
  return backend.screen().TextAt(row - 1, col - 1, len);
}

uint8_t ScreenTest::Attr(int row, int col) const { return backend.screen().At(row - 1, col - 1).attr; }

bool ScreenTest::ScreenHas(const std::string& text) const {
  for (int r = 0; r < tk::kScreenRows; ++r)
    if (backend.screen().RowText(r).find(text) != std::string::npos) return true;
  return false;
}

}  // namespace testing_support
