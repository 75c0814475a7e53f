#include "toolkit/screen/colour_map.h"

#include "toolkit/screen/screen.h"

namespace tk {

namespace {

constexpr int kColoursPerLayer = 8;

// How bright a CGA colour looks (Rec. 601 luma of its RGB, 0..255), for
// deciding what a monochrome terminal should show in reverse video.
int Luma(int cga) {
  struct Rgb {
    int r, g, b;
  };
  static constexpr Rgb kCga[8] = {
      {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
      {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
  };
  const Rgb c = kCga[cga & 7];
  return (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
}

// Backgrounds at least half as bright as light grey (green, cyan, brown,
// grey) are the "light" ones: dialog bars and selections, shown reversed.
bool IsLightBackground(int bg) { return Luma(bg) * 2 >= Luma(7); }

}  // namespace

ColourMode ChooseColourMode(bool has_colours, int colours, int pairs) {
  if (!has_colours) return ColourMode::kMonochrome;
  if (colours >= 16 && pairs >= PairCount(ColourMode::kSixteen)) return ColourMode::kSixteen;
  if (colours >= 8 && pairs >= PairCount(ColourMode::kEight)) return ColourMode::kEight;
  return ColourMode::kMonochrome;
}

int PairCount(ColourMode mode) {
  switch (mode) {
    case ColourMode::kMonochrome: return 1;
    case ColourMode::kEight: return kColoursPerLayer * kColoursPerLayer;
    case ColourMode::kSixteen: return 2 * kColoursPerLayer * kColoursPerLayer;
  }
  return 1;
}

int CgaToAnsi(int cga) {
  const int low = cga & 7;
  const int swapped = (low & 2) | ((low & 1) << 2) | ((low & 4) >> 2);
  return (cga & 8) | swapped;
}

CellLook LookForAttribute(uint8_t attr, ColourMode mode) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  const bool bright = fg >= 8;
  CellLook look;
  switch (mode) {
    case ColourMode::kMonochrome:
      look.reverse = IsLightBackground(bg) || (attr & kSelectedMark) != 0;
      look.bold = bright;
      break;
    case ColourMode::kEight:
      look.pair = (fg & 7) * kColoursPerLayer + bg;
      look.bold = bright;
      break;
    case ColourMode::kSixteen: look.pair = fg * kColoursPerLayer + bg; break;
  }
  return look;
}

PairColours ColoursOfPair(int pair, ColourMode mode) {
  if (mode == ColourMode::kMonochrome) return {};
  return {CgaToAnsi(pair / kColoursPerLayer), CgaToAnsi(pair % kColoursPerLayer)};
}

}  // namespace tk
