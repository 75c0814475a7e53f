// Starting other programs: the browser, the desktop's clipboard programs and
// tmux. A program is always started directly (argv[0] looked up on PATH,
// the rest handed over as separate arguments), never through a shell, so no
// text from a site can become part of a command. Texts for the program go on
// its standard input, never on its command line, where other users of the
// machine could read them. Our open files (the locked data file above all)
// are not passed on.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace platform {

// The most `input` StartDetached takes: it is written ahead into a pipe.
inline constexpr size_t kMaxDetachedInput = 4096;

// Starts argv as a program of its own session, left to run on its own:
// its standard input reads `input` and then the end of file; its output
// and error output go to /dev/null, so nothing reaches our screen. Returns
// once the program has started (its exec succeeded) and never leaves a
// child to collect. Fails when the program cannot be started (not found,
// not executable) or `input` is too long.
Status StartDetached(const std::vector<std::string>& argv, std::string_view input = {});

// Runs argv with no input and waits up to `timeout_ms` for it to end; a
// program still running then is killed. Returns its standard output when
// it ran and exited with status 0, nothing otherwise.
std::optional<std::string> RunForOutput(const std::vector<std::string>& argv, int timeout_ms);

}  // namespace platform
