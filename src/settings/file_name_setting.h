// Settings that name files (DataFile), and the default data file.
#pragma once

#include <string>
#include <string_view>

#include "settings/settings_file.h"

namespace settings {

inline constexpr char kDefaultDataFileName[] = "LINKVLT.DAT";

// The data file used when the command line names none: the DataFile
// setting of section General without spaces around it, else LINKVLT.DAT in
// the current folder. The name is the setting's own bytes, as the system
// spells file names (an editor here writes UTF-8): it opens the file whose
// bytes the user typed.
std::string DefaultDataFileName(const SettingsFiles& files);

}  // namespace settings
