// The lines a list control shows, asked for one at a time: a list asks only
// for the lines it draws, so a source may make each line when it is first
// wanted instead of making every line of a long table up front.
#pragma once

#include <string_view>

namespace tk {

class LineSource {
 public:
  virtual ~LineSource() = default;
  // Lines are numbered 1 .. LineCount().
  virtual int LineCount() const = 0;
  // Line n (1 .. LineCount()); the text stays valid until the source is
  // next asked or changed.
  virtual std::string_view Line(int n) = 0;
  // True when the lines are UTF-8 (laid out as cell_text.h says and cut
  // with the cut mark at the list's edge); false for CP437 bytes, one a
  // cell, cut at the edge as they are.
  virtual bool Utf8() const { return false; }
};

}  // namespace tk
