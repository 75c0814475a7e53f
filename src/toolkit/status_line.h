// The status line on row 25: labelled hot keys from the resource file, drawn
// from column 2 on a row of spaces. The toolkit asks it which command a key
// or a click stands for.
#pragma once

#include <optional>

#include "toolkit/resource/resource.h"
#include "toolkit/screen/screen.h"

namespace tk {

// The status line's items stay within screen columns 1 to 20.
inline constexpr int kStatusLineCols = 20;

class StatusLine {
 public:
  explicit StatusLine(StatusLineSpec spec) : spec_(std::move(spec)) {}

  const StatusLineSpec& spec() const { return spec_; }

  // Draws the items on a row that the caller has filled; '~' pairs mark the
  // highlighted part of an item ("~F1~ Help").
  void Draw(Screen& screen, int row) const;
  std::optional<EventCode> CommandForKey(int key) const;
  std::optional<EventCode> CommandAt(int col) const;  // 0-based screen column

 private:
  // Screen columns [first, last] of item i.
  std::pair<int, int> ItemSpan(size_t i) const;
  StatusLineSpec spec_;
};

// Caption helpers shared by buttons, menus and the status line: the text
// without '~' marks, and the position of the hot part.
struct HotText {
  std::string plain;
  int hot_begin = -1;       // index in plain, -1 when none
  int hot_end = -1;         // one past the hot part
  char hot_letter() const;  // lower-case ASCII letter/digit, or 0
};
HotText ParseHotText(std::string_view caption);
// Writes a caption at (row, col) in attr with its hot part in hot_attr.
void PutHotText(Screen& screen, int row, int col, const HotText& text, uint8_t attr,
                uint8_t hot_attr);

}  // namespace tk
