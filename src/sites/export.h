// Export to a text file of six lines per site (or CSV, by the file's name):
// the marked sites when any is marked, else all. The file goes through the
// program's output path (platform/output_file.h): the old file stays whole
// until the export is complete, the result is mode 0600 (it holds
// passwords), and the open data file is never written.
#pragma once

#include <string>

#include "platform/status.h"
#include "platform/output_file.h"
#include "sites/site_state.h"

namespace sites {

// Writes the export to `name`, replacing the file or appending to it (before a
// final Ctrl-Z) as `mode` says. The table is read first, so a failed read
// leaves an existing file alone.
platform::Status WriteExport(SiteState& state, const std::string& name,
                             platform::OutputMode mode);

}  // namespace sites
