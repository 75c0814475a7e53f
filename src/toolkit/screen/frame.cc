/*
 * Draws a window's border straight into the cell screen: lines and corners first, then the
 * window-menu box and the title, which overwrite parts of the top line. Clipping is left to
 * Screen, which drops cells outside its bounds.
 */
#include "toolkit/screen/frame.h"

#include <string>

#include "toolkit/screen/window.h"

namespace tk {

void DrawFrame(Screen& screen, const Window& w) {
  const WindowStyle& s = w.style();
  const int top = w.top();
  const int left = w.left();
  const int bottom = top + w.outer_rows() - 1;
  const int right = left + w.outer_cols() - 1;
  const uint8_t a = s.frame_attr;
  for (int c = left + 1; c < right; ++c) {
    screen.Set(top, c, Cell{kBoxHorizontal, a});
    screen.Set(bottom, c, Cell{kBoxHorizontal, a});
  }
  for (int r = top + 1; r < bottom; ++r) {
    screen.Set(r, left, Cell{kBoxVertical, a});
    screen.Set(r, right, Cell{kBoxVertical, a});
  }
  screen.Set(top, left, Cell{kBoxTopLeft, a});
  screen.Set(top, right, Cell{kBoxTopRight, a});
  screen.Set(bottom, left, Cell{kBoxBottomLeft, a});
  screen.Set(bottom, right, Cell{kBoxBottomRight, a});

  int title_from = left + 1;
  // Five columns are the least that hold both corners and the box: its cells take left + 1 to left
  // + 3, and the right corner sits at left + 4.
  if (s.window_menu_box && w.outer_cols() >= 5) {
    const int box = left + kWindowMenuBoxCol;
    screen.Set(top, box, Cell{'[', a});
    screen.Set(top, box + 1, Cell{kWindowMenuGlyph, a});
    screen.Set(top, box + 2, Cell{']', a});
    title_from = box + 3;
  }
  if (w.title().empty()) return;
  std::string text = " " + w.title() + " ";
  const int room = right - title_from;  // cells between the box and the corner
  if (room <= 0) return;
  if (static_cast<int>(text.size()) > room) text.resize(static_cast<size_t>(room));
  const int len = static_cast<int>(text.size());
  // Centred on the full frame width: with 20 columns, a 6-cell text starts at left + 7. The clamp
  // below keeps it off the box, and the cut to room keeps it off the corner.
  int col = left + w.outer_cols() / 2 - len / 2;
  if (col < title_from) col = title_from;
  screen.Put(top, col, text, s.title_attr);
}

}  // namespace tk
