// Frame drawing shared by every framed window, and the CP437 line glyphs.
#pragma once

#include <cstdint>

#include "toolkit/screen/screen.h"

namespace tk {

class Window;

inline constexpr uint8_t kBoxTopLeft = 0xDA;
inline constexpr uint8_t kBoxTopRight = 0xBF;
inline constexpr uint8_t kBoxBottomLeft = 0xC0;
inline constexpr uint8_t kBoxBottomRight = 0xD9;
inline constexpr uint8_t kBoxHorizontal = 0xC4;
inline constexpr uint8_t kBoxVertical = 0xB3;
inline constexpr uint8_t kWindowMenuGlyph = 0xFE;  // small square
// The window-menu box "[■]" starts this many cells from the frame's corner.
inline constexpr int kWindowMenuBoxCol = 1;

// Frame lines, the window-menu box and the title " Title " centred in the
// top line (cut when the window is too narrow), all clipped to the screen.
void DrawFrame(Screen& screen, const Window& window);

}  // namespace tk
