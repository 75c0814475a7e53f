#include "settings/text_files_setting.h"

#include <string>

namespace settings {

platform::TextForm TextFormFromSetting(std::string_view value) {
  std::string word;
  for (const char c : value) {
    if (c == ' ') continue;
    word.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return word == "UTF-8" || word == "UTF8" ? platform::TextForm::kUtf8 : platform::TextForm::kDos;
}

platform::TextForm TextFilesForm(const SettingsFiles& files) {
  return TextFormFromSetting(ReadSetting(files, "General", "TextFiles"));
}

}  // namespace settings
