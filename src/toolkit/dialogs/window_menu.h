// The window menu: the small popup that a click on a window's window-menu box
// opens (the window's callback gets kEvWindowMenu and calls RunWindowMenu).
// Its entries act on that window:
//
//   Restore      back to the place and size it had before Maximise (moving
//                it meanwhile is fine; sizing it ends the maximised state),
//                and shown in front again after Minimise
//   Move         arrow keys move the window one cell; Enter, Esc or a click
//                ends. The window stays within the desktop rows (2 to 24),
//                off the title and the status row, and the window-menu box
//                on the screen, so the window can always be reached again.
//   Size         arrow keys change the interior (Right / Left columns, Down /
//                Up rows), at least 1 x 10 and no larger than fits the screen
//                from where the window stands; contents are kept where they
//                still fit. Enter, Esc or a click ends.
//   Minimise     hides the window; it stays open (kEvHidden goes to its
//                callback, kEvActivated to the window now in front). When
//                no window is left in view, the next key or click brings
//                it back (see Toolkit::WaitEvent), as a note says.
//   Maximise     the whole desktop, rows 2 to 24, frame included.
//   Close        posts kEvCancel for the window, so that its own callback
//                decides what closing means (a form cancels, the site list
//                closes itself) exactly as if Esc had been pressed there.
//   Next window  brings the back-most other window to the front (shown again
//                if it was minimised); kEvDeactivated goes to the window that
//                was in front, kEvActivated to the new one.
//
// In the popup: Up / Down / Home / End move the bar, Enter or an entry's hot
// letter (alone or with Alt) chooses, a click on an entry chooses it, Esc or
// a click outside the popup closes it without doing anything.
#pragma once

#include <cstdint>

#include "toolkit/screen/window.h"
#include "toolkit/toolkit.h"

namespace tk {

// The look of the popup (the program's popup-menu colour set).
struct MenuColours {
  uint8_t text_attr = 0x70;  // entries
  uint8_t hot_attr = 0x71;   // their hot letters
  uint8_t frame_attr = 0x70;
  uint8_t title_attr = 0x2E;
  uint8_t bar_attr = 0x03;  // the entry under the selection bar
  uint8_t bar_hot_attr = 0x0B;
  uint8_t separator_attr = 0x7B;
  int frame = 1;  // 0 = none, 1 = single line
};

// Runs the popup for `target`, an open window of `toolkit`, and carries out
// the chosen entry before it returns.
void RunWindowMenu(Toolkit& toolkit, Window& target, const MenuColours& colours);

}  // namespace tk
