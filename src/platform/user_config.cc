#include "platform/user_config.h"

#include <cstdlib>
#include <optional>

#include "platform/cp437.h"

namespace platform {

namespace {

constexpr char kRelativePath[] = "/linkvlt/LINKVLT.INI";

bool IsAbsoluteFolder(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

std::string UserSettingsFileName(const char* xdg_config_home, const char* home) {
  std::string native;
  // A relative XDG_CONFIG_HOME is to be ignored: it would name a different
  // file in every folder the program is started from.
  if (IsAbsoluteFolder(xdg_config_home)) {
    native = std::string(xdg_config_home) + kRelativePath;
  } else if (IsAbsoluteFolder(home)) {
    native = std::string(home) + "/.config" + kRelativePath;
  } else {
    return std::string();
  }
  return Utf8ToCp437(native).value_or(std::string());
}

std::string UserSettingsFileName() {
  return UserSettingsFileName(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

}  // namespace platform
