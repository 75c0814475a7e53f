#include "toolkit/cell_text.h"

#include "platform/cp437.h"
#include "platform/unicode_text.h"

namespace tk {

void AppendGraphemeCells(std::u32string_view text, size_t begin, size_t end, uint8_t attr,
                         std::vector<Cell>& out) {
  Cell cell{' ', attr};
  char32_t base = text[begin];
  size_t marks_from = begin + 1;
  if (platform::IsControlChar(base)) {
    base = platform::kReplacementChar;
    marks_from = end;  // what follows a control is no mark of a character
  } else if (platform::CharWidth(base) == 0) {
    base = ' ';
    marks_from = begin;
  }
  const std::optional<uint8_t> byte = platform::UnicodeToCp437(base);
  if (byte && !platform::IsControlChar(base)) {
    cell.ch = *byte;
  } else {
    cell.ch = '?';
    cell.uni = base;
  }
  size_t kept = 0;
  for (size_t i = marks_from; i < end && kept < cell.marks.size(); ++i) {
    // Only marks and joiners (zero width) ride on the cell; a wide part of
    // a joined emoji is left out rather than drawn over the next cell.
    if (platform::CharWidth(text[i]) == 0 && !platform::IsControlChar(text[i]))
      cell.marks[kept++] = text[i];
  }
  const bool wide = platform::GraphemeWidth(text, begin, end) == 2;
  if (!wide) {
    out.push_back(cell);
    return;
  }
  cell.part = CellPart::kWideLeft;
  out.push_back(cell);
  Cell right{' ', attr};
  right.part = CellPart::kWideRight;
  out.push_back(right);
}

std::vector<Cell> Utf8Cells(std::string_view utf8, uint8_t attr) {
  const std::u32string text = platform::NormalizeNfc(platform::DecodeUtf8(utf8));
  const std::vector<size_t> bounds = platform::GraphemeBoundaries(text);
  std::vector<Cell> cells;
  cells.reserve(text.size());
  for (size_t i = 0; i + 1 < bounds.size(); ++i)
    AppendGraphemeCells(text, bounds[i], bounds[i + 1], attr, cells);
  return cells;
}

int Utf8CellWidth(std::string_view utf8) {
  return static_cast<int>(Utf8Cells(utf8, 0).size());
}

std::vector<Cell> FittedUtf8Cells(std::string_view utf8, int width, uint8_t attr) {
  std::vector<Cell> cells = Utf8Cells(utf8, attr);
  if (width <= 0) return {};
  if (static_cast<int>(cells.size()) <= width) {
    cells.resize(static_cast<size_t>(width), Cell{' ', attr});
    return cells;
  }
  cells.resize(static_cast<size_t>(width));
  Cell& last = cells.back();
  // The mark replaces the last cell; when that was the continuation of a
  // wide character, the character's own cell becomes a blank.
  if (last.part == CellPart::kWideRight && width >= 2) cells[cells.size() - 2] = Cell{' ', attr};
  last = Cell{kCutMark, attr};
  return cells;
}

std::string FittedCp437(std::string_view cp437, int width) {
  if (width <= 0) return {};
  std::string out(cp437.substr(0, static_cast<size_t>(width)));
  if (cp437.size() > static_cast<size_t>(width)) {
    out.back() = static_cast<char>(kCutMark);
  } else {
    out.resize(static_cast<size_t>(width), ' ');
  }
  return out;
}

}  // namespace tk
