// --copy SITE [--field F]: the password (or F) goes to the desktop's
// clipboard through the copy tools the C key uses (wl-copy, xclip, xsel),
// never to the output; a process of its own clears it after the settings'
// ClipboardSeconds, so the command ends at once. The data file is closed
// before that process starts, so that it holds no lock while it waits.
#pragma once

#include "app/cli_script.h"
#include "sites/site_state.h"

namespace app {

int RunCopy(sites::SiteState& state, int number, const ScriptOptions& options, const ScriptIo& io);

}  // namespace app
