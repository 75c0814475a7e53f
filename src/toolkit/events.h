// The codes the toolkit's event wait returns. Menu items, buttons and hot keys
// report the command numbers their resource gives them (10001 and up).
#pragma once

namespace tk {

inline constexpr int kEvNone = 0;  // the event was used up
inline constexpr int kEvKey = 100;  // any other key; the key is in Toolkit::last_key()
inline constexpr int kEvAccept = 101;
inline constexpr int kEvCancel = 102;
inline constexpr int kEvHelp = 103;
inline constexpr int kEvTab = 104;
inline constexpr int kEvShiftTab = 105;
inline constexpr int kEvUp = 111;
inline constexpr int kEvDown = 112;
inline constexpr int kEvLeft = 113;
inline constexpr int kEvRight = 114;
inline constexpr int kEvPgUp = 115;
inline constexpr int kEvPgDn = 116;
inline constexpr int kEvHome = 117;
inline constexpr int kEvEnd = 118;
inline constexpr int kEvIns = 119;
inline constexpr int kEvDel = 120;
inline constexpr int kEvActivated = 200;
inline constexpr int kEvDeactivated = 201;
inline constexpr int kEvWindowMenu = 203;  // click on the window-menu box of a frame
inline constexpr int kEvClosing = 214;
inline constexpr int kEvHidden = 215;
inline constexpr int kEvListChoose = 405;  // Enter, Space or a double click on a list line
inline constexpr int kEvListMove = 406;    // the list selection moved
inline constexpr int kEvIgnored = 407;     // an event a form ignores
inline constexpr int kEvQuit = 999;        // the terminal went away: shut down now
inline constexpr int kFirstCommand = 10001;

}  // namespace tk
