#include "toolkit/screen/glyph_fallback.h"

namespace tk {

namespace {

// The box-drawing block 0xB3..0xDA. Double and mixed lines fold into the
// single-line shapes, which is all the alternate character set has.
// clang-format off
constexpr char kBoxAcs[] =
    "x"     // B3 │
    "uuu"   // B4 ┤  B5 ╡  B6 ╢
    "kk"    // B7 ╖  B8 ╕
    "u"     // B9 ╣
    "x"     // BA ║
    "k"     // BB ╗
    "jjj"   // BC ╝  BD ╜  BE ╛
    "k"     // BF ┐
    "m"     // C0 └
    "v"     // C1 ┴
    "w"     // C2 ┬
    "t"     // C3 ├
    "q"     // C4 ─
    "n"     // C5 ┼
    "tt"    // C6 ╞  C7 ╟
    "m"     // C8 ╚
    "l"     // C9 ╔
    "v"     // CA ╩
    "w"     // CB ╦
    "t"     // CC ╠
    "q"     // CD ═
    "n"     // CE ╬
    "vv"    // CF ╧  D0 ╨
    "ww"    // D1 ╤  D2 ╥
    "mm"    // D3 ╙  D4 ╘
    "ll"    // D5 ╒  D6 ╓
    "nn"    // D7 ╫  D8 ╪
    "j"     // D9 ┘
    "l";    // DA ┌
static_assert(sizeof(kBoxAcs) - 1 == 0xDA - 0xB3 + 1);

char AsciiForAcs(char acs) {
  switch (acs) {
    case 'q': return '-';
    case 'x': return '|';
    case 'a': case 'h': case '0': return '#';
    case '+': return '>';
    case ',': return '<';
    case '-': return '^';
    case '.': return 'v';
    case '~': return 'o';
    case 'f': return '\'';
    default: return '+';
  }
}

GlyphFallback Acs(char acs) { return {acs, AsciiForAcs(acs)}; }

}  // namespace

GlyphFallback FallbackForCp437(uint8_t byte) {
  if (byte == 0x00) return {0, ' '};
  if (byte >= 0x20 && byte < 0x7F) return {0, static_cast<char>(byte)};
  if (byte >= 0xB3 && byte <= 0xDA) return Acs(kBoxAcs[byte - 0xB3]);
  switch (byte) {
    case 0xB0: return Acs('h');                        // ░
    case 0xB1: case 0xB2: return Acs('a');             // ▒ ▓
    case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF: return Acs('0');  // █ ▄ ▌ ▐ ▀
    case 0xFE: return Acs('0');                        // ■ (the window-menu box)
    case 0x10: case 0x1A: return Acs('+');             // ► →
    case 0x11: case 0x1B: return Acs(',');             // ◄ ←
    case 0x18: case 0x1E: return Acs('-');             // ↑ ▲
    case 0x19: case 0x1F: return Acs('.');             // ↓ ▼
    case 0x07: case 0xF9: case 0xFA: return Acs('~');  // • ∙ ·
    case 0xF8: return Acs('f');                        // °
    case 0xF1: return {'g', '#'};                      // ±
    case 0xF3: return {'y', '<'};                      // ≤
    case 0xF2: return {'z', '>'};                      // ≥
    case 0xE3: return {'{', '?'};                      // π
    case 0x9C: return {'}', '?'};                      // £
    default: return {0, '?'};
  }
}
// clang-format on

}  // namespace tk
