#include "toolkit/status_line.h"

#include <cctype>

namespace tk {

char HotText::hot_letter() const {
  if (hot_begin < 0 || hot_begin >= static_cast<int>(plain.size())) return 0;
  return static_cast<char>(std::tolower(static_cast<unsigned char>(plain[hot_begin])));
}

HotText ParseHotText(std::string_view caption) {
  HotText out;
  bool in_hot = false;
  for (char c : caption) {
    if (c == '~') {
      if (!in_hot) {
        out.hot_begin = static_cast<int>(out.plain.size());
      } else {
        out.hot_end = static_cast<int>(out.plain.size());
      }
      in_hot = !in_hot;
      continue;
    }
    out.plain.push_back(c);
  }
  if (in_hot) out.hot_end = static_cast<int>(out.plain.size());
  if (out.hot_begin >= 0 && out.hot_end <= out.hot_begin) out.hot_end = out.hot_begin + 1;
  return out;
}

void PutHotText(Screen& screen, int row, int col, const HotText& text, uint8_t attr,
                uint8_t hot_attr) {
  for (size_t i = 0; i < text.plain.size(); ++i) {
    const bool hot = static_cast<int>(i) >= text.hot_begin && static_cast<int>(i) < text.hot_end;
    screen.Set(row, col + static_cast<int>(i),
               Cell{static_cast<uint8_t>(text.plain[i]), hot ? hot_attr : attr});
  }
}

std::pair<int, int> StatusLine::ItemSpan(size_t i) const {
  int col = 1;  // items start in screen column 2
  for (size_t k = 0; k < spec_.items.size(); ++k) {
    const int len = static_cast<int>(ParseHotText(spec_.items[k].text).plain.size());
    if (k == i) return {col, col + len - 1};
    col += len + 1;  // one space apart, so column 20 stays free before the program's items
  }
  return {-1, -1};
}

void StatusLine::Draw(Screen& screen, int row) const {
  for (size_t i = 0; i < spec_.items.size(); ++i) {
    PutHotText(screen, row, ItemSpan(i).first, ParseHotText(spec_.items[i].text), spec_.text_attr,
               spec_.hot_attr);
  }
}

std::optional<EventCode> StatusLine::CommandForKey(int key) const {
  for (const auto& item : spec_.items)
    if (item.key != 0 && item.key == key) return item.command;
  return std::nullopt;
}

std::optional<EventCode> StatusLine::CommandAt(int col) const {
  for (size_t i = 0; i < spec_.items.size(); ++i) {
    auto [first, last] = ItemSpan(i);
    if (col >= first && col <= last) return spec_.items[i].command;
  }
  return std::nullopt;
}

}  // namespace tk
