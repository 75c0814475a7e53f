// The events the toolkit's wait returns and window callbacks receive: a code
// with the input behind it. Menu items, buttons and hot keys report the
// command numbers their resource gives them (10001 and up).
#pragma once

#include <cstdint>

#include "toolkit/screen/keys.h"

namespace tk {

inline constexpr int kEvNone = 0;   // the event was used up
inline constexpr int kEvKey = 100;  // any other key: the event's key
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

// A second press on the same screen row of the same window within this many
// ticks of the first completes a double click.
inline constexpr uint32_t kDoubleClickTicks = 8;

struct Event {
  int code = kEvNone;
  // The key behind the event; kKeyNone for a mouse press, a posted event or
  // a notification.
  int key = kKeyNone;
  // A mouse press: its 0-based screen cell, and 1 for a single press or 2
  // when it completes a double click. -1, -1 and 0 otherwise.
  int row = -1;
  int col = -1;
  int clicks = 0;
  // F1 or a click on the status line's help item: the help topic of the
  // window that was active (of its focused control, if that has one); 0
  // when it has none and for every other event.
  int help_topic = 0;
};

}  // namespace tk
