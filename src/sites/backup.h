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
#include "settings/settings_file.h"
#include "sites/site_state.h"

namespace sites {

// Makes the backup when one is configured. A failure means there is no new
// backup: the deletion or import that asked for it must not go ahead.
platform::Status BackupDataFile(SiteState& state);
// Copies records 1..count of the open data file to `target`, replacing it;
// an encrypted or long-field file is copied exactly as it lies on the disk.
platform::Status CopyDataFile(SiteState& state, const std::string& target);

// The copy that keeps a table recoverable when a change is about to throw
// much of it away (a replacing import) and no Backups name is set: the data
// file's own name with ".old" appended, beside it ("SITES.DAT.old").
std::string RecoveryCopyName(const SiteState& state);
std::string RecoveryCopyName(const std::string& data_file_name);
// The Backups name of the settings; "" when none is set or it is the data
// file's own name (no copy is made then).
std::string BackupFileName(const settings::SettingsFiles& files, const std::string& data_file_name);
// The data file exactly as it lies on the disk (a sealed file stays sealed,
// bytes past the last whole record are kept) copied to the Backups name, or
// to RecoveryCopyName when none is set, through the output path. *where
// receives the name written. A failure means there is no copy: the change it
// was to protect must not go ahead.
platform::Status KeepRecoveryCopy(SiteState& state, std::string* where);

}  // namespace sites
