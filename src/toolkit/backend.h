// A terminal back-end shows the screen model and delivers input. The curses
// back-end talks to a real terminal; the headless one is driven by tests. The
// program code above this interface is the same for both.
#pragma once

#include <cstdint>

#include "toolkit/keys.h"
#include "toolkit/screen.h"

namespace tk {

class Backend {
 public:
  virtual ~Backend() = default;

  // Shows the screen as it now is; only changed cells need to be sent.
  virtual void Present(const Screen& screen) = 0;
  // Blocks until the next input arrives.
  virtual InputEvent ReadInput() = 0;
  // The same, but gives up with a kTimeout event once Ticks() reaches
  // `deadline`. A back-end without a clock of its own may simply wait.
  virtual InputEvent ReadInputUntil(uint32_t deadline) {
    (void)deadline;
    return ReadInput();
  }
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
  // Puts the terminal back as it was found; safe to call twice.
  virtual void Restore() {}
};

}  // namespace tk
