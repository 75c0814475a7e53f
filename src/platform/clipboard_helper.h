// The desktop's clipboard programs: wl-copy on Wayland (WAYLAND_DISPLAY set),
// xclip or else xsel on X11 (DISPLAY set); and tmux, whose paste buffers an
// OSC 52 sequence fills but an empty one does not clear. The text always
// goes on the program's standard input.
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace platform {

// Which programs the environment asks for, read from it at each copy.
struct ClipboardEnvironment {
  bool wayland = false;  // WAYLAND_DISPLAY set and not empty
  bool x11 = false;      // DISPLAY set and not empty
  bool tmux = false;     // TMUX set and not empty
  static ClipboardEnvironment FromProcess();
};

enum class ClipboardProgram { kNone, kWlCopy, kXclip, kXsel };

// Hands `utf8_text` to the first clipboard program the environment calls
// for that can be started; returns which one took it (kNone: none).
ClipboardProgram CopyWithProgram(const ClipboardEnvironment& env, std::string_view utf8_text);
// Empties the clipboard through the program that took the copy.
void ClearWithProgram(ClipboardProgram program);
// Empties the clipboard through that program `seconds` from now, from a
// process of its own session that outlives this one (for the command line,
// which ends at once): its standard streams are /dev/null, and it holds no
// descriptor of the caller's but those it inherits, so the caller closes its
// files first. Fails when that process cannot be made.
Status ClearWithProgramLater(ClipboardProgram program, int seconds);
// Inside tmux: deletes the newest paste buffer when it still holds exactly
// `utf8_text` (something the user copied since is left alone).
void ClearTmuxBuffer(std::string_view utf8_text);

}  // namespace platform
