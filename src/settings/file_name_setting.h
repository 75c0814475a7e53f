// Settings that name files (DataFile), and the default data file.
#pragma once

#include <string>
#include <string_view>

#include "settings/settings_file.h"

namespace settings {

inline constexpr char kDefaultDataFileName[] = "LINKVLT.DAT";

// A settings value that names a file, as CP437 program text. Editors here
// write UTF-8, and a name must open the file whose bytes the user typed, so
// a value that is valid UTF-8 is read as UTF-8; any other value (a DOS
// editor's CP437) is taken byte for byte.
std::string FileNameFromSetting(std::string_view value);

// The data file used when the command line names none: the DataFile
// setting of section General without spaces around it, else LINKVLT.DAT in
// the current folder.
std::string DefaultDataFileName(const SettingsFiles& files);

}  // namespace settings
