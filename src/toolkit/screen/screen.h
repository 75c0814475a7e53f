// The 80 x 25 text screen the whole program draws into: one character and
// one PC attribute byte per cell (high nibble background, low nibble
// foreground). Both terminal back-ends show this model; tests read it back
// as text.
//
// A cell's character is a CP437 byte, shown as its code page 437 picture
// (what every byte-writing call puts there), or a Unicode character that
// code page lacks, with up to two combining marks kept with it. A character
// that has a CP437 picture is always held as that byte, so 'é' written as
// UTF-8 and as 0x82 make the same cell. A wide character (CJK, most emoji)
// takes two cells: its own, then a continuation cell; a cell on its own
// that is only half of such a pair is shown as a space.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tk {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

// Bit 7 of an attribute (blink on the PC, never shown as such) marks the
// line the user has selected in a list. Colours alone set it apart where
// the terminal has them; without colours it shows in reverse video.
inline constexpr uint8_t kSelectedMark = 0x80;

// Combining marks kept per cell; further ones stay in the text but are not
// shown.
inline constexpr int kCellMarks = 2;

enum class CellPart : uint8_t {
  kWhole,     // a character one cell wide
  kWideLeft,  // the first cell of a wide character (the one that holds it)
  kWideRight  // its continuation: holds nothing of its own
};

struct Cell {
  // The CP437 byte; for a character CP437 lacks, '?' (what a CP437-only
  // view of the screen shows), and ' ' in a continuation cell.
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  CellPart part = CellPart::kWhole;
  // 0: the cell shows ch's picture; otherwise the character it shows.
  char32_t uni = 0;
  std::array<char32_t, kCellMarks> marks{};  // 0 where there is none
  bool operator==(const Cell&) const = default;
};

// The character a cell shows (a CP437 byte's picture, or its own), and the
// cell as UTF-8 with its marks (nothing for a continuation cell).
char32_t CellChar(const Cell& cell);
void AppendCellUtf8(const Cell& cell, std::string& out);

class Screen {
 public:
  Screen();

  // Rows and columns are 0-based here; callers that count from 1 convert.
  // Out-of-range cells are ignored on write and read back as a blank cell.
  // Inline: every draw sets each of its cells.
  Cell At(int row, int col) const { return Inside(row, col) ? cells_[Index(row, col)] : Cell{}; }
  void Set(int row, int col, const Cell& cell) {
    if (Inside(row, col)) cells_[Index(row, col)] = cell;
  }

  // Cells [col, col + len) of a row set to `cell`, clipped to the screen;
  // and `len` ready cells copied there, clipped the same way (a caller that
  // may cut a wide character uses PutCells).
  void FillRow(int row, int col, int len, const Cell& cell);
  void CopyRow(int row, int col, const Cell* cells, int len);
  // Writes CP437 text from (row, col), cut at the screen's right edge.
  void Put(int row, int col, std::string_view text, uint8_t attr);
  // Writes UTF-8 text (see cell_text.h for how it becomes cells) into at
  // most `max_cols` cells and the screen's right edge; a wide character
  // that no longer fits leaves a blank cell. Returns the cells written.
  int PutUtf8(int row, int col, std::string_view utf8, uint8_t attr, int max_cols = kScreenCols);
  // Writes ready cells the same way.
  int PutCells(int row, int col, std::span<const Cell> cells, int max_cols = kScreenCols);
  void Fill(int row, int col, int rows, int cols, uint8_t ch, uint8_t attr);

  // The CP437 bytes of one row (80 of them, one per cell), of cells
  // [col, col + len) of a row, and of the whole screen as 25 rows joined
  // by '\n'. A character CP437 lacks reads as '?', its continuation as ' '.
  std::string RowText(int row) const;
  std::string TextAt(int row, int col, int len) const;
  std::string ToString() const;
  // The same as UTF-8: each character once (a wide one's continuation
  // cell adds nothing), CP437 bytes as their pictures.
  std::string RowUtf8(int row) const;
  std::string Utf8At(int row, int col, int len) const;
  std::string ToUtf8() const;

  bool operator==(const Screen&) const = default;

 private:
  static size_t Index(int row, int col) {
    return static_cast<size_t>(row) * kScreenCols + static_cast<size_t>(col);
  }
  static bool Inside(int row, int col) {
    return row >= 0 && row < kScreenRows && col >= 0 && col < kScreenCols;
  }
  std::string JoinRows(std::string (Screen::*row_text)(int) const) const;

  std::array<Cell, kScreenRows * kScreenCols> cells_;
};

}  // namespace tk
