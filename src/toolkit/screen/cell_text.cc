#include "toolkit/screen/cell_text.h"

#include "platform/cp437.h"
#include "platform/unicode_text.h"

namespace tk {

namespace {

// A cell for one character, and the continuation a wide one needs.
void AppendCharCell(char32_t ch, uint8_t attr, std::vector<Cell>& out) {
  Cell cell{' ', attr};
  const std::optional<uint8_t> byte = platform::UnicodeToCp437(ch);
  if (byte && !platform::IsControlChar(ch)) {
    cell.ch = *byte;
  } else {
    cell.ch = '?';
    cell.uni = ch;
  }
  if (platform::CharWidth(ch) != 2) {
    out.push_back(cell);
    return;
  }
  cell.part = CellPart::kWideLeft;
  out.push_back(cell);
  Cell right{' ', attr};
  right.part = CellPart::kWideRight;
  out.push_back(right);
}

}  // namespace

void AppendGraphemeCells(std::u32string_view text, size_t begin, size_t end, uint8_t attr,
                         std::vector<Cell>& out) {
  char32_t base = text[begin];
  size_t rest = begin + 1;
  if (platform::IsControlChar(base)) {
    base = platform::kReplacementChar;
    rest = end;  // what follows a control is no mark of a character
  } else if (platform::CharWidth(base) == 0) {
    base = ' ';
    rest = begin;
  }
  AppendCharCell(base, attr, out);
  // The rest of the cluster as a terminal lays it out: marks and joiners
  // (zero width) ride on the cell before them, so far as it has room; any
  // other character (the second emoji of a joined pair, a spacing vowel
  // sign) takes cells of its own.
  size_t last = out.size() - (out.back().part == CellPart::kWideRight ? 2 : 1);
  size_t kept = 0;
  for (size_t i = rest; i < end; ++i) {
    const char32_t ch = text[i];
    if (platform::IsControlChar(ch)) continue;
    if (platform::CharWidth(ch) == 0) {
      if (kept < out[last].marks.size()) out[last].marks[kept++] = ch;
      continue;
    }
    AppendCharCell(ch, attr, out);
    last = out.size() - (out.back().part == CellPart::kWideRight ? 2 : 1);
    kept = 0;
  }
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

int Utf8CellWidth(std::string_view utf8) { return static_cast<int>(Utf8Cells(utf8, 0).size()); }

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
