// The backup copy made before every deletion and import: the data file copied
// to the name the settings key Backups gives (section General). No name, or
// the data file's own name, makes no copy; neither does a name that leads to
// the data file itself under another spelling (same file), which would
// otherwise empty it.
#pragma once

#include <string>

#include "platform/status.h"
#include "sites/site_state.h"

namespace sites {

// Errors are not shown: a backup that cannot be written does not stop the
// deletion or import that asked for it.
void BackupDataFile(SiteState& state);
// Copies records 1..count of the open data file to `target`, replacing it.
platform::Status CopyDataFile(SiteState& state, const std::string& target);

}  // namespace sites
