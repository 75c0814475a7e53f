// The TextFiles setting: in which form exports, text listings and record
// printouts to files are written.
#pragma once

#include <string_view>

#include "platform/text_form.h"
#include "settings/settings_file.h"

namespace settings {

// "UTF-8" (A-Z without case, spaces around it ignored; "UTF8" too) gives
// UTF-8 with LF line ends; anything else, or no value, the DOS form.
platform::TextForm TextFormFromSetting(std::string_view value);
// TextFiles of section General, read afresh.
platform::TextForm TextFilesForm(const SettingsFiles& files);

}  // namespace settings
