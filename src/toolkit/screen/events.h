// The events the toolkit's wait returns and window callbacks receive: a code
// with the input behind it. Menu items, buttons and hot keys report the
// command numbers their resource gives them (10001 and up).
#pragma once

#include <cstdint>

#include "toolkit/screen/keys.h"

namespace tk {

// An event's code: one of the toolkit's own below, or a number the resource
// file gives a menu item, button or hot key (the program's commands, from
// kFirstCommand up; the program names them). Codes compare and switch as
// their numbers, but no other number (a key, a help topic, a resource
// number) becomes a code unless it is made one on purpose.
class EventCode {
 public:
  constexpr EventCode() = default;
  constexpr explicit EventCode(int number) : number_(number) {}
  constexpr operator int() const { return number_; }

 private:
  int number_ = 0;
};

inline constexpr EventCode kEvNone{0};   // the event was used up
inline constexpr EventCode kEvKey{100};  // any other key: the event's key
inline constexpr EventCode kEvAccept{101};
inline constexpr EventCode kEvCancel{102};
inline constexpr EventCode kEvHelp{103};
inline constexpr EventCode kEvTab{104};
inline constexpr EventCode kEvShiftTab{105};
inline constexpr EventCode kEvUp{111};
inline constexpr EventCode kEvDown{112};
inline constexpr EventCode kEvLeft{113};
inline constexpr EventCode kEvRight{114};
inline constexpr EventCode kEvPgUp{115};
inline constexpr EventCode kEvPgDn{116};
inline constexpr EventCode kEvHome{117};
inline constexpr EventCode kEvEnd{118};
inline constexpr EventCode kEvIns{119};
inline constexpr EventCode kEvDel{120};
inline constexpr EventCode kEvActivated{200};
inline constexpr EventCode kEvDeactivated{201};
inline constexpr EventCode kEvWindowMenu{203};  // click on the window-menu box of a frame
inline constexpr EventCode kEvClosing{214};
inline constexpr EventCode kEvHidden{215};
inline constexpr EventCode kEvListChoose{405};  // Enter, Space or a double click on a list line
inline constexpr EventCode kEvListMove{406};    // the list selection moved
inline constexpr EventCode kEvIgnored{407};     // an event a form ignores
inline constexpr EventCode kEvQuit{999};        // the terminal went away: shut down now
inline constexpr EventCode kFirstCommand{10001};

// The code a number of the resource file stands for, and the number a code
// is written as there.
constexpr EventCode EventCodeOf(int number) { return EventCode(number); }
constexpr int NumberOf(EventCode code) { return static_cast<int>(code); }

// A second press on the same screen row of the same window within this many
// ticks of the first completes a double click.
inline constexpr uint32_t kDoubleClickTicks = 8;

struct Event {
  EventCode code = kEvNone;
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
