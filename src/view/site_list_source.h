// The site list's line table (sites::ListLines) as the toolkit's list control
// asks for lines: storage keeps the table, this lends it to the screen.
#pragma once

#include <string_view>

#include "sites/list_lines.h"
#include "toolkit/controls/line_source.h"

namespace view {

class SiteListSource : public tk::LineSource {
 public:
  explicit SiteListSource(sites::ListLines& lines) : lines_(lines) {}

  int LineCount() const override { return lines_.LineCount(); }
  std::string_view Line(int n) override { return lines_.Line(n); }
  bool Utf8() const override { return lines_.utf8(); }

 private:
  sites::ListLines& lines_;
};

}  // namespace view
