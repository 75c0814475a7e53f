// The lines of a text file read whole, for the readers of the program's own
// text files (resources, help): a line ends at LF, a CR before the LF is not
// part of it, and the text after the last LF is a line too (empty when the
// file ends with one).
#pragma once

#include <string_view>

namespace tk {

// Calls each(line, number) for every line in order, numbers from 1; stops
// and returns false as soon as `each` does.
template <typename Each>
bool ForEachTextLine(std::string_view text, Each&& each) {
  size_t start = 0;
  int number = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!each(line, ++number)) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace tk
