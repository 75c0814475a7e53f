// What to draw for a CP437 glyph when the terminal's character set cannot
// show it (the C locale, a Latin-1 locale). Lines and corners, single or
// double, become the terminal's line-drawing set, which curses itself
// replaces by + - | when the terminal has none; other characters become the
// nearest ASCII or '?'.
#pragma once

#include <cstdint>

namespace tk {

struct GlyphFallback {
  // The curses alternate-character-set letter (the index into acs_map, as
  // in ACS_HLINE == acs_map['q']), or 0 when no line-drawing character fits.
  char acs = 0;
  // Shown when there is no line-drawing character, or the terminal lacks it.
  char ascii = '?';
};

GlyphFallback FallbackForCp437(uint8_t byte);

}  // namespace tk
