#include "toolkit/screen.h"

namespace tk {

namespace {
bool Inside(int row, int col) {
  return row >= 0 && row < kScreenRows && col >= 0 && col < kScreenCols;
}
}  // namespace

Screen::Screen() { cells_.fill(Cell{}); }

Cell Screen::At(int row, int col) const {
  return Inside(row, col) ? cells_[row * kScreenCols + col] : Cell{};
}

void Screen::Set(int row, int col, Cell cell) {
  if (Inside(row, col)) cells_[row * kScreenCols + col] = cell;
}

void Screen::Put(int row, int col, std::string_view text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) {
    Set(row, col + static_cast<int>(i), Cell{static_cast<uint8_t>(text[i]), attr});
  }
}

void Screen::Fill(int row, int col, int rows, int cols, uint8_t ch, uint8_t attr) {
  for (int r = row; r < row + rows; ++r)
    for (int c = col; c < col + cols; ++c) Set(r, c, Cell{ch, attr});
}

std::string Screen::TextAt(int row, int col, int len) const {
  std::string out;
  for (int c = col; c < col + len; ++c) out.push_back(static_cast<char>(At(row, c).ch));
  return out;
}

std::string Screen::RowText(int row) const { return TextAt(row, 0, kScreenCols); }

std::string Screen::ToString() const {
  std::string out;
  for (int r = 0; r < kScreenRows; ++r) {
    if (r) out.push_back('\n');
    out += RowText(r);
  }
  return out;
}

}  // namespace tk
