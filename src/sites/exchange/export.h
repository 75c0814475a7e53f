// Export to a text file of six lines per site (or CSV, by the file's name):
// the marked sites when any is marked, else all. The file goes through the
// program's output path (platform/output_file.h): the old file stays whole
// until the export is complete, the result is mode 0600 (it holds
// passwords), and the open data file is never written.
#pragma once

#include <string>

#include "platform/output_file.h"
#include "platform/status.h"
#include "sites/site_state.h"

namespace sites {

// Writes the export to `name`, replacing the file or appending to it (before a
// final Ctrl-Z) as `mode` says. A failed read of the table abandons the
// output, so an existing file stays as it was.
platform::Status WriteExport(SiteState& state, const std::string& name, platform::OutputMode mode);

}  // namespace sites
