// What the view tests share: the screen fixture with the record view's
// window in mind (22 x 80 inside a frame that overhangs the screen's sides,
// so interior cell (r, c) is screen cell (r + 1, c)), and small tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/screen_fixture.h"
#include "view/view_state.h"

namespace view_testing {

class ViewScreenTest : public testing_support::ScreenTest {
 protected:
  // Interior text of the record view window.
  std::string Inner(int row, int col, int len) const { return Text(row + 1, col, len); }
  // The record view's title as it stands in the top frame line, from
  // "Viewing" to its last non-blank character; "" when not on screen.
  std::string Title() const {
    const std::string top = Row(1);
    const auto at = top.find("Viewing Record #");
    if (at == std::string::npos) return "";
    const auto end = top.find_last_not_of(" \xC4\xCD");
    return top.substr(at, end + 1 - at);
  }
  // The SiteName shown by the record view, without trailing spaces.
  std::string ShownName() const {
    const std::string text = Inner(3, 20, 32);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  // Sites named "Site 1" .. "Site n", one address each.
  static std::vector<testing_support::SiteFields> Numbered(int n) {
    std::vector<testing_support::SiteFields> sites;
    for (int i = 1; i <= n; ++i)
      sites.push_back({"Site " + std::to_string(i), "http://s" + std::to_string(i) + ".example"});
    return sites;
  }

  static std::string Padded(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
  }

  view::ViewState view;
};

}  // namespace view_testing
