// PC attributes on curses colours, and what the back-end draws for glyphs a
// terminal's character set lacks.
#include <curses.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "toolkit/screen/colour_map.h"
#include "toolkit/screen/glyph_fallback.h"
#include "toolkit/screen/screen.h"

namespace tk {
namespace {

TEST(ColourMapTest, CgaColoursBecomeCursesColours) {
  const struct {
    int cga;
    int curses;
  } cases[] = {
      {0, COLOR_BLACK},     {1, COLOR_BLUE},         {2, COLOR_GREEN},       {3, COLOR_CYAN},
      {4, COLOR_RED},       {5, COLOR_MAGENTA},      {6, COLOR_YELLOW},      {7, COLOR_WHITE},
      {8, 8 + COLOR_BLACK}, {9, 8 + COLOR_BLUE},     {10, 8 + COLOR_GREEN},  {11, 8 + COLOR_CYAN},
      {12, 8 + COLOR_RED},  {13, 8 + COLOR_MAGENTA}, {14, 8 + COLOR_YELLOW}, {15, 8 + COLOR_WHITE},
  };
  for (const auto& c : cases) EXPECT_EQ(CgaToAnsi(c.cga), c.curses) << "CGA " << c.cga;
}

TEST(ColourMapTest, ChoosesWhatTheTerminalCanDo) {
  const struct {
    bool has_colours;
    int colours;
    int pairs;
    ColourMode mode;
  } cases[] = {
      {false, 0, 0, ColourMode::kMonochrome},
      {false, 256, 65536, ColourMode::kMonochrome},
      {true, 8, 64, ColourMode::kEight},       // screen, xterm
      {true, 8, 63, ColourMode::kMonochrome},  // too few pairs for the table
      {true, 16, 64, ColourMode::kEight},      // 16 colours but pairs for 8
      {true, 16, 128, ColourMode::kSixteen},
      {true, 256, 65536, ColourMode::kSixteen},  // xterm-256color
      {true, 2, 2, ColourMode::kMonochrome},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseColourMode(c.has_colours, c.colours, c.pairs), c.mode)
        << c.has_colours << " " << c.colours << " " << c.pairs;
  }
}

struct LookCase {
  uint8_t attr;
  ColourMode mode;
  int fg;  // curses colours the pair shows (colour modes only)
  int bg;
  bool bold;
  bool reverse;
};

TEST(ColourMapTest, AttributesGetTheirColours) {
  const LookCase cases[] = {
      // Bright white on blue: the usual window.
      {0x1F, ColourMode::kSixteen, 8 + COLOR_WHITE, COLOR_BLUE, false, false},
      {0x1F, ColourMode::kEight, COLOR_WHITE, COLOR_BLUE, true, false},
      // Black on light grey: menus and the status line.
      {0x70, ColourMode::kSixteen, COLOR_BLACK, COLOR_WHITE, false, false},
      {0x70, ColourMode::kEight, COLOR_BLACK, COLOR_WHITE, false, false},
      // Red on grey: a hot letter.
      {0x74, ColourMode::kEight, COLOR_RED, COLOR_WHITE, false, false},
      // Brown is ANSI yellow; the blink bit does not show.
      {0x86, ColourMode::kSixteen, COLOR_YELLOW, COLOR_BLACK, false, false},
      {0xCE, ColourMode::kSixteen, 8 + COLOR_YELLOW, COLOR_RED, false, false},
      {0xCE, ColourMode::kEight, COLOR_YELLOW, COLOR_RED, true, false},
      // Dark grey on black (shadows): bold black on 8 colours.
      {0x08, ColourMode::kEight, COLOR_BLACK, COLOR_BLACK, true, false},
      {0x08, ColourMode::kSixteen, 8 + COLOR_BLACK, COLOR_BLACK, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::hex << int{c.attr} << " mode " << static_cast<int>(c.mode));
    const CellLook look = LookForAttribute(c.attr, c.mode);
    const PairColours colours = ColoursOfPair(look.pair, c.mode);
    EXPECT_EQ(colours.fg, c.fg);
    EXPECT_EQ(colours.bg, c.bg);
    EXPECT_EQ(look.bold, c.bold);
    EXPECT_EQ(look.reverse, c.reverse);
  }
}

TEST(ColourMapTest, MonochromeReversesLightBackgrounds) {
  const struct {
    uint8_t attr;
    bool bold;
    bool reverse;
  } cases[] = {
      {0x07, false, false},
      {0x0F, true, false},
      {0x1F, true, false},
      {0x17, false, false},
      {0x4F, true, false},
      {0x5F, true, false},
      {0x70, false, true},
      {0x7F, true, true},
      {0x74, false, true},
      {0x30, false, true},
      {0x2A, true, true},
      {0x60, false, true},
      {0xF0, false, true},  // blink bit set: still grey behind
      // The selected line: reversed, whatever its colours.
      {0x1E | kSelectedMark, true, true},
      {0x07 | kSelectedMark, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.attr});
    const CellLook look = LookForAttribute(c.attr, ColourMode::kMonochrome);
    EXPECT_EQ(look.pair, 0);
    EXPECT_EQ(look.bold, c.bold);
    EXPECT_EQ(look.reverse, c.reverse);
  }
}

// Every attribute must land on a pair the back-end initialised, and two
// attributes that differ in colour must not share a pair.
TEST(ColourMapTest, PairsCoverEveryAttributeWithinTheTable) {
  for (const ColourMode mode : {ColourMode::kEight, ColourMode::kSixteen}) {
    std::set<std::pair<int, int>> colours_seen;
    std::set<int> pairs_seen;
    for (int attr = 0; attr < 256; ++attr) {
      const CellLook look = LookForAttribute(static_cast<uint8_t>(attr), mode);
      ASSERT_GE(look.pair, 0);
      ASSERT_LT(look.pair, PairCount(mode));
      const PairColours c = ColoursOfPair(look.pair, mode);
      colours_seen.insert({c.fg, c.bg});
      pairs_seen.insert(look.pair);
    }
    EXPECT_EQ(colours_seen.size(), pairs_seen.size());
    EXPECT_EQ(static_cast<int>(pairs_seen.size()), PairCount(mode));
  }
}

TEST(GlyphFallbackTest, LinesBecomeLineDrawingCharacters) {
  const struct {
    uint8_t byte;
    char acs;
    char ascii;
  } cases[] = {
      {0xC4, 'q', '-'},  // ─
      {0xCD, 'q', '-'},  // ═
      {0xB3, 'x', '|'},  // │
      {0xBA, 'x', '|'},  // ║
      {0xDA, 'l', '+'},  // ┌
      {0xC9, 'l', '+'},  // ╔
      {0xD5, 'l', '+'},  // ╒
      {0xBF, 'k', '+'},  // ┐
      {0xBB, 'k', '+'},  // ╗
      {0xC0, 'm', '+'},  // └
      {0xC8, 'm', '+'},  // ╚
      {0xD9, 'j', '+'},  // ┘
      {0xBC, 'j', '+'},  // ╝
      {0xC3, 't', '+'},  // ├
      {0xCC, 't', '+'},  // ╠
      {0xB4, 'u', '+'},  // ┤
      {0xB9, 'u', '+'},  // ╣
      {0xC2, 'w', '+'},  // ┬
      {0xD1, 'w', '+'},  // ╤
      {0xC1, 'v', '+'},  // ┴
      {0xCA, 'v', '+'},  // ╩
      {0xC5, 'n', '+'},  // ┼
      {0xCE, 'n', '+'},  // ╬
      {0xB1, 'a', '#'},  // ▒ scroll bar
      {0xDB, '0', '#'},  // █
      {0x18, '-', '^'},  // ↑
      {0x19, '.', 'v'},  // ↓
      {0x10, '+', '>'},  // ►
      {0x11, ',', '<'},  // ◄
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.byte});
    const GlyphFallback f = FallbackForCp437(c.byte);
    EXPECT_EQ(f.acs, c.acs);
    EXPECT_EQ(f.ascii, c.ascii);
  }
}

TEST(GlyphFallbackTest, OtherCharactersBecomeAsciiOrQuestionMark) {
  const struct {
    uint8_t byte;
    char ascii;
  } cases[] = {
      {'A', 'A'},  {' ', ' '}, {'~', '~'}, {0x00, ' '},  // NUL is a blank cell
      {0x82, '?'},                                       // é
      {0x01, '?'},                                       // ☺
      {0x7F, '?'},                                       // ⌂
      {0xE1, '?'},                                       // ß
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.byte});
    const GlyphFallback f = FallbackForCp437(c.byte);
    EXPECT_EQ(f.acs, 0);
    EXPECT_EQ(f.ascii, c.ascii);
  }
}

// Nothing a cell holds may reach the terminal as a control code.
TEST(GlyphFallbackTest, NoByteFallsBackToAControlCode) {
  for (int byte = 0; byte < 256; ++byte) {
    const GlyphFallback f = FallbackForCp437(static_cast<uint8_t>(byte));
    EXPECT_GE(f.ascii, ' ') << byte;
    EXPECT_LT(f.ascii, 0x7F) << byte;
  }
  for (int byte = 0xB3; byte <= 0xDA; ++byte) {
    const GlyphFallback f = FallbackForCp437(static_cast<uint8_t>(byte));
    EXPECT_NE(f.acs, 0) << byte;
    EXPECT_NE(std::string("+-|").find(f.ascii), std::string::npos) << byte;
  }
}

}  // namespace
}  // namespace tk
