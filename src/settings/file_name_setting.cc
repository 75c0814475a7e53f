#include "settings/file_name_setting.h"

namespace settings {

std::string DefaultDataFileName(const SettingsFiles& files) {
  // Spaces around the name go, as they do on the command line: a space
  // left after the name in an editor must not name another file.
  const std::string value = ReadSetting(files, "General", "DataFile");
  const size_t first = value.find_first_not_of(' ');
  if (first == std::string::npos) return kDefaultDataFileName;
  const size_t last = value.find_last_not_of(' ');
  return value.substr(first, last - first + 1);
}

}  // namespace settings
