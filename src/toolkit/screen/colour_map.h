// PC text attributes on curses colours. An attribute byte holds the
// foreground in its low nibble (8..15 are the bright colours) and the
// background in bits 4-6; bit 7, blink on the PC, is not shown.
//
// Colour pairs are numbered fg * 8 + bg, so the whole table fits in the 64
// pairs an 8-colour terminal offers and in 128 with 16 colours. Pair 0 is
// black on black (the back-end sets it with assume_default_colors).
#pragma once

#include <cstdint>

namespace tk {

enum class ColourMode {
  kMonochrome,  // no colours: reverse video for light backgrounds and the
                // selected line (kSelectedMark), bold for bright
  kEight,       // 8 colours: bright foregrounds drawn bold
  kSixteen,     // 16 or more colours: bright foregrounds are colours 8..15
};

// The richest mode the terminal supports, given has_colors(), COLORS and
// COLOR_PAIRS (a terminal with too few pairs for a mode gets the next one down).
ColourMode ChooseColourMode(bool has_colours, int colours, int pairs);

// How many colour pairs a mode uses (numbered 0 to count - 1).
int PairCount(ColourMode mode);

// The ANSI/curses colour number of a CGA colour 0..15. The two orders differ
// in bit 0 and bit 2: CGA 1 is blue where ANSI 1 is red.
int CgaToAnsi(int cga);

struct CellLook {
  int pair = 0;
  bool bold = false;
  bool reverse = false;
};
CellLook LookForAttribute(uint8_t attr, ColourMode mode);

// The curses colours a pair is set to.
struct PairColours {
  int fg = 0;
  int bg = 0;
};
PairColours ColoursOfPair(int pair, ColourMode mode);

}  // namespace tk
