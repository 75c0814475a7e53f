// A terminal back-end shows the screen model and delivers input. The curses
// back-end talks to a real terminal; the headless one is driven by tests. The
// program code above this interface is the same for both.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "toolkit/screen/keys.h"
#include "toolkit/screen/screen.h"

namespace tk {

class Backend {
 public:
  virtual ~Backend() = default;

  // Shows the screen as it now is; only changed cells need to be sent.
  virtual void Present(const Screen& screen) = 0;
  // Blocks until the next input arrives.
  virtual InputEvent ReadInput() = 0;
  // The clock in ticks of about 55 ms (18.2 a second), for double clicks.
  virtual uint32_t Ticks() = 0;
  // Where the terminal cursor stands (0-based screen cells), or hidden.
  virtual void SetCursor(int row, int col, bool visible) {
    (void)row;
    (void)col;
    (void)visible;
  }
  // Tells the user once, by sound or a flash, that a key was refused.
  virtual void Beep() {}
  // What fills a terminal larger than the screen around it (the screen is
  // centred there); the desktop's own cell, so that the desktop seems to
  // reach the terminal's edges.
  virtual void SetSurround(Cell cell) { (void)cell; }
  // Puts the terminal back as it was found; safe to call twice.
  virtual void Restore() {}

  // Like ReadInput, but gives up when the clock reaches `deadline_ticks`
  // (nothing then). The toolkit's timers wait with it. A back-end without
  // a clock of its own blocks as ReadInput does, so its timers never fire.
  virtual std::optional<InputEvent> ReadInputUntil(uint32_t deadline_ticks) {
    (void)deadline_ticks;
    return ReadInput();
  }
  // Puts `utf8_text` on the terminal's clipboard (OSC 52); an empty text
  // clears it. A terminal that does not take the sequence ignores it.
  virtual void SendClipboard(std::string_view utf8_text) { (void)utf8_text; }
  // Sends every cell again: something outside the program (a started
  // program) may have written over the terminal.
  virtual void RepaintAll() {}
};

}  // namespace tk
