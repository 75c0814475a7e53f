// Export to a text file of six lines per site (or CSV, by the file's name):
// the marked sites when any is marked, else all. Exported files are created
// with mode 0600: they hold passwords.
#pragma once

#include <string>

#include "platform/status.h"
#include "platform/text_files.h"
#include "sites/site_state.h"

namespace sites {

// Writes the export to `name`, a new file or one replaced or appended to (before
// a final Ctrl-Z) as `mode` says. The table is read first, so a failed read
// leaves an existing file alone.
platform::Status WriteExport(SiteState& state, const std::string& name,
                             platform::OutputMode mode);

}  // namespace sites
