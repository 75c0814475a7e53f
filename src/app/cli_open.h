// Opening the data file for one command for scripts. A read (--find,
// --list, --show, --copy) opens the file for reading only, under a shared
// lock, or, while the full-screen program holds it, reads it as it is then
// (that program puts every change in place whole, by renaming a new file
// over the name). A change (--add, --edit, --delete) takes the file's lock
// as the full-screen program does, and is refused while another copy holds
// it. A sealed file asks for its passphrase (ScriptIo::passphrase_fd or the
// terminal, echo off).
#pragma once

#include "app/cli_script.h"
#include "sites/site_state.h"

namespace app {

enum class ScriptAccess { kRead, kChange };

// Opens io.file_name into `state` (whose settings files are set). False, with
// the reason said on the error stream, when it cannot be opened; a change
// may create a missing file only when `may_create` is set.
bool OpenForScript(sites::SiteState& state, ScriptAccess access, bool may_create,
                   const ScriptIo& io);

}  // namespace app
