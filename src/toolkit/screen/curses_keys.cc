#include "toolkit/screen/curses_keys.h"

#include <curses.h>

#include "toolkit/screen/keys.h"

namespace tk {

int KeyFromCursesCode(int code) {
  // Twelve function keys; what terminals number F13 and up (Shift+F1 on
  // xterm, Shift+F3 on the Linux console) differs, so those are decoded
  // from their sequences instead.
  if (code >= KEY_F(1) && code <= KEY_F(12)) return kKeyF1 + (code - KEY_F(1));
  switch (code) {
    case KEY_UP:
    case KEY_SR: return kKeyUp;
    case KEY_DOWN:
    case KEY_SF: return kKeyDown;
    case KEY_LEFT:
    case KEY_SLEFT: return kKeyLeft;
    case KEY_RIGHT:
    case KEY_SRIGHT: return kKeyRight;
    case KEY_PPAGE:
    case KEY_SPREVIOUS:
    case KEY_A3: return kKeyPgUp;
    case KEY_NPAGE:
    case KEY_SNEXT:
    case KEY_C3: return kKeyPgDn;
    // VT220 terminfo entries name the editing keypad's top-left and
    // bottom-left keys Find and Select; on a PC keyboard they are Home and End.
    case KEY_HOME:
    case KEY_SHOME:
    case KEY_A1:
    case KEY_FIND: return kKeyHome;
    case KEY_END:
    case KEY_SEND:
    case KEY_C1:
    case KEY_SELECT: return kKeyEnd;
    case KEY_IC:
    case KEY_SIC: return kKeyIns;
    case KEY_DC:
    case KEY_SDC: return kKeyDel;
    case KEY_BTAB: return kKeyShiftTab;
    case KEY_ENTER: return kKeyEnter;
    case KEY_BACKSPACE: return kKeyBackspace;
    default: return kKeyNone;
  }
}

}  // namespace tk
