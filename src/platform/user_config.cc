#include "platform/user_config.h"

#include <cstdlib>

namespace platform {

namespace {

constexpr char kRelativePath[] = "/linkvlt/LINKVLT.INI";

bool IsAbsoluteFolder(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

std::string UserSettingsFileName(const char* xdg_config_home, const char* home) {
  std::string path;
  // A relative XDG_CONFIG_HOME is to be ignored: it would name a different
  // file in every folder the program is started from.
  if (IsAbsoluteFolder(xdg_config_home)) {
    path = std::string(xdg_config_home) + kRelativePath;
  } else if (IsAbsoluteFolder(home)) {
    path = std::string(home) + "/.config" + kRelativePath;
  }
  return path;
}

std::string UserSettingsFileName() {
  return UserSettingsFileName(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

}  // namespace platform
