// Where settings live on today's systems besides the program's folder: the
// system's in /etc, which the package installs as a configuration file, and
// a user's own in the XDG base directory of configuration files,
// $XDG_CONFIG_HOME, or ~/.config when that is unset, empty or not an
// absolute path.
#pragma once

#include <string>

namespace platform {

// The system-wide settings file. Only the program's entry names it; tests
// give the program a file of their own in its place.
inline constexpr char kSystemSettingsFileName[] = "/etc/linkvlt/LINKVLT.INI";

// The per-user settings file, $XDG_CONFIG_HOME/linkvlt/LINKVLT.INI, in the
// system's own bytes, for the two environment values given (null when
// unset). Empty when neither names a folder.
std::string UserSettingsFileName(const char* xdg_config_home, const char* home);
// The same from this process's environment.
std::string UserSettingsFileName();

}  // namespace platform
