/*
 * Keeps the character grid in one array, row after row. Writers clip to the grid instead of
 * failing, so callers may pass positions partly off screen. CP437 text goes in one byte per cell,
 * while UTF-8 is first turned into cells by Utf8Cells and then written by PutCells. The readers
 * turn cells back into bytes or UTF-8.
 */
#include "toolkit/screen/screen.h"

#include <algorithm>

#include "platform/cp437.h"
#include "toolkit/screen/cell_text.h"

namespace tk {

char32_t CellChar(const Cell& cell) {
  return cell.uni != 0 ? cell.uni : platform::Cp437ToUnicode(cell.ch);
}

void AppendCellUtf8(const Cell& cell, std::string& out) {
  // The left cell has already given the whole character, so the continuation adds nothing.
  if (cell.part == CellPart::kWideRight) return;
  platform::AppendUtf8(CellChar(cell), out);
  for (char32_t mark : cell.marks)
    if (mark != 0) platform::AppendUtf8(mark, out);
}

Screen::Screen() { cells_.fill(Cell{}); }

void Screen::Put(int row, int col, std::string_view text, uint8_t attr) {
  if (row < 0 || row >= kScreenRows) return;
  const int begin = std::max(col, 0);
  // For "Hello" at column -2, begin is 0 and end is 3, so "llo" lands in columns 0 to 2.
  const int end = std::min(col + static_cast<int>(text.size()), kScreenCols);
  Cell* out = cells_.data() + row * kScreenCols;
  for (int c = begin; c < end; ++c)
    out[c] = Cell{static_cast<uint8_t>(text[static_cast<size_t>(c - col)]), attr};
}

int Screen::PutUtf8(int row, int col, std::string_view utf8, uint8_t attr, int max_cols) {
  return PutCells(row, col, Utf8Cells(utf8, attr), max_cols);
}

int Screen::PutCells(int row, int col, std::span<const Cell> cells, int max_cols) {
  // Zero or negative when col is at or past the right edge, and then nothing is written. For a
  // negative col the result also counts the cells that Set drops, so col plus the result is still
  // the column after the text.
  const int room = std::min(max_cols, kScreenCols - col);
  int written = 0;
  for (size_t i = 0; i < cells.size() && written < room; ++i, ++written) {
    Cell cell = cells[i];
    // A wide character cut by the edge would show its half: a blank instead.
    if (cell.part == CellPart::kWideLeft && written + 1 >= room) cell = Cell{' ', cell.attr};
    Set(row, col + written, cell);
  }
  return written;
}

void Screen::FillRow(int row, int col, int len, const Cell& cell) {
  if (row < 0 || row >= kScreenRows) return;
  const int begin = std::max(col, 0);
  const int end = std::min(col + len, kScreenCols);
  if (begin >= end) return;
  std::fill_n(cells_.begin() + row * kScreenCols + begin, end - begin, cell);
}

void Screen::CopyRow(int row, int col, const Cell* cells, int len) {
  if (row < 0 || row >= kScreenRows) return;
  const int begin = std::max(col, 0);
  const int end = std::min(col + len, kScreenCols);
  // Returns before the source pointer below could move past the caller's len cells, as it would
  // for a range wholly left of the screen.
  if (begin >= end) return;
  std::copy_n(cells + (begin - col), end - begin, cells_.begin() + row * kScreenCols + begin);
}

void Screen::Fill(int row, int col, int rows, int cols, uint8_t ch, uint8_t attr) {
  for (int r = row; r < row + rows; ++r) FillRow(r, col, cols, Cell{ch, attr});
}

// Reads through At, so positions off the screen come back as spaces and the result keeps its full
// length.
std::string Screen::TextAt(int row, int col, int len) const {
  std::string out;
  for (int c = col; c < col + len; ++c) out.push_back(static_cast<char>(At(row, c).ch));
  return out;
}

std::string Screen::RowText(int row) const { return TextAt(row, 0, kScreenCols); }

// With a wide character in columns 4 and 5, reading both gives the character once, and reading
// either column alone gives a space.
std::string Screen::Utf8At(int row, int col, int len) const {
  std::string out;
  for (int c = col; c < col + len; ++c) {
    const Cell cell = At(row, c);
    // Half a pair (its partner overwritten, or outside the range) reads as
    // the blank a terminal shows there.
    const bool lone_right = cell.part == CellPart::kWideRight &&
                            (c == col || At(row, c - 1).part != CellPart::kWideLeft);
    const bool lone_left = cell.part == CellPart::kWideLeft &&
                           (c + 1 >= col + len || At(row, c + 1).part != CellPart::kWideRight);
    if (lone_right || lone_left) {
      out.push_back(' ');
    } else {
      AppendCellUtf8(cell, out);
    }
  }
  return out;
}

std::string Screen::RowUtf8(int row) const { return Utf8At(row, 0, kScreenCols); }

// Takes the row reader as a member pointer so that the byte and UTF-8 dumps share one loop. The
// newline goes before each row but the first, so none trails: ToString gives 25 * 80 + 24 = 2024
// bytes.
std::string Screen::JoinRows(std::string (Screen::*row_text)(int) const) const {
  std::string out;
  for (int r = 0; r < kScreenRows; ++r) {
    if (r) out.push_back('\n');
    out += (this->*row_text)(r);
  }
  return out;
}

std::string Screen::ToString() const { return JoinRows(&Screen::RowText); }

std::string Screen::ToUtf8() const { return JoinRows(&Screen::RowUtf8); }

}  // namespace tk
