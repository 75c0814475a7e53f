// The backup copy made before every deletion and import: the data file copied
// to the name the settings key Backups gives (section General). No name, or
// the data file's own name, makes no copy. The copy goes through the
// program's output path (platform/output_file.h): the old backup stays whole
// until the new one is complete and in its place, the result is mode 0600,
// and a name that leads to the data file itself under another spelling is
// refused rather than written.
#pragma once

#include <string>

#include "platform/status.h"
#include "sites/site_state.h"

namespace sites {

// Makes the backup when one is configured. A failure means there is no new
// backup: the deletion or import that asked for it must not go ahead.
platform::Status BackupDataFile(SiteState& state);
// Copies records 1..count of the open data file to `target`, replacing it.
platform::Status CopyDataFile(SiteState& state, const std::string& target);

}  // namespace sites
