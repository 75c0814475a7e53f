// The 80 x 25 text screen the whole program draws into: one CP437 byte and one
// PC attribute byte per cell (high nibble background, low nibble foreground).
// Both terminal back-ends show this model; tests read it back as text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tk {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

// Bit 7 of an attribute (blink on the PC, never shown as such) marks the
// line the user has selected in a list. Colours alone set it apart where
// the terminal has them; without colours it shows in reverse video.
inline constexpr uint8_t kSelectedMark = 0x80;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  Screen();

  // Rows and columns are 0-based here; callers that count from 1 convert.
  // Out-of-range cells are ignored on write and read back as a blank cell.
  Cell At(int row, int col) const;
  void Set(int row, int col, Cell cell);

  // Writes text from (row, col), cut at the screen's right edge.
  void Put(int row, int col, std::string_view text, uint8_t attr);
  void Fill(int row, int col, int rows, int cols, uint8_t ch, uint8_t attr);

  // The CP437 bytes of one row (80 characters), and of the whole screen as
  // 25 rows joined by '\n'.
  std::string RowText(int row) const;
  std::string ToString() const;
  // Bytes [col, col + len) of a row.
  std::string TextAt(int row, int col, int len) const;

  bool operator==(const Screen&) const = default;

 private:
  std::array<Cell, kScreenRows * kScreenCols> cells_;
};

}  // namespace tk
