// UTF-8 text as screen cells, laid out as a terminal lays it out. The text
// is taken in NFC; each character that takes room gets one cell (two for a
// wide one: the character, then its continuation), with up to kCellMarks of
// the zero-width marks and joiners that follow it. A control character is
// never put in a cell: it shows as U+FFFD. A grapheme cluster that begins
// with a mark (nothing to sit on) is put on a space.
//
// A text cut to fewer cells than it needs ends in the cut mark, '►' (CP437
// byte 0x10, which every terminal type shows: as the arrow, or as '>' where
// the character set lacks it), in the last cell, so that the user knows
// there is more.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/screen/screen.h"

namespace tk {

inline constexpr uint8_t kCutMark = 0x10;

std::vector<Cell> Utf8Cells(std::string_view utf8, uint8_t attr);
// The cell(s) of one grapheme [begin, end) of NFC text, added to out.
void AppendGraphemeCells(std::u32string_view text, size_t begin, size_t end, uint8_t attr,
                         std::vector<Cell>& out);
// Cells a text takes on the screen.
int Utf8CellWidth(std::string_view utf8);

// Exactly `width` cells of the text: padded with spaces when it is
// shorter, cut with the cut mark in its last cell when it is longer (a wide
// character that would straddle the mark gives a space).
std::vector<Cell> FittedUtf8Cells(std::string_view utf8, int width, uint8_t attr);
// The same for CP437 text, one byte a cell.
std::string FittedCp437(std::string_view cp437, int width);

}  // namespace tk
