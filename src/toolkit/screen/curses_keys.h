// The keys behind curses' own key codes (what wget_wch returns with
// KEY_CODE_YES). Kept apart from the back-end so the table can be tested.
#pragma once

namespace tk {

// The key for a curses key code, or kKeyNone when the code is not one named
// here. For those (F13 and up, the codes ncurses makes up for modified keys
// such as kLFT5) the back-end decodes the sequence terminfo binds to the
// code, so that a key reads the same whether or not terminfo knows it.
int KeyFromCursesCode(int code);

}  // namespace tk
