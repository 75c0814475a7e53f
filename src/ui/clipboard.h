// The program's copies to the clipboard: each goes to the terminal (OSC 52,
// through the back-end) and, where the desktop has one, to its clipboard
// program, or only one of the two, as the user chose (the Clipboard
// setting); after the caller's number of seconds the program clears what it
// put there, so a copied password does not stay for the next paste. Texts
// come in as CP437 and go out as UTF-8.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/clipboard_helper.h"
#include "toolkit/toolkit.h"

namespace ui {

// Which ways a copy goes. OSC 52 hands the text to the terminal, and so to
// whatever records or relays its output (logs, recorders, multiplexers, a
// remote session's far end); the copy tools hand it to the desktop only.
enum class ClipboardWays { kBoth, kOsc52, kTools, kOff };

class Clipboard {
 public:
  explicit Clipboard(tk::Toolkit& toolkit) : tk_(toolkit) {}
  ~Clipboard();
  Clipboard(const Clipboard&) = delete;
  Clipboard& operator=(const Clipboard&) = delete;

  // Puts `cp437_text` on the clipboard the ways given, replacing an earlier
  // copy. It is cleared `clear_after_seconds` later (0: never, and not at
  // exit either). False when no way took it (kOff, or only the tools asked
  // for and none could be started).
  bool Copy(std::string_view cp437_text, int clear_after_seconds,
            ClipboardWays ways = ClipboardWays::kBoth);
  // The same for UTF-8 text (a long-field site's), put there as it is.
  bool CopyUtf8(std::string_view utf8_text, int clear_after_seconds,
                ClipboardWays ways = ClipboardWays::kBoth);
  // Clears the last copy now when its clearing is still to come (at exit).
  void ClearNow();
  // A clearing is still to come.
  bool clear_pending() const { return pending_; }

  // Called after a timed clearing, for a screen that said when it would
  // come. Whoever sets it resets it before it goes away.
  std::function<void()> on_cleared;

 private:
  void Forget();

  tk::Toolkit& tk_;
  bool pending_ = false;
  tk::Toolkit::TimerId timer_ = 0;
  // What was put there, kept only until it is cleared (tmux's buffer is
  // deleted only while it still holds it).
  std::string utf8_;
  bool in_tmux_ = false;
  bool sent_osc52_ = false;
  platform::ClipboardProgram program_ = platform::ClipboardProgram::kNone;
};

}  // namespace ui
