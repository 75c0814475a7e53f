// The word list passphrases are drawn from: a dictionary file of one word a
// line, such as /usr/share/dict/words of Debian's wamerican package. Only
// plain lower-case words of 3 to 10 letters a-z are kept (no names, no
// apostrophes, no accents), each once, in the file's order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_file.h"

namespace sites {

inline constexpr char kDefaultWordList[] = "/usr/share/dict/words";

// The kept words of a dictionary text (LF or CR LF lines).
std::vector<std::string> WordsFromText(std::string_view text);

// The `WordList` setting of [General] when set, else kDefaultWordList.
std::string WordListPath(const settings::SettingsFiles& files);

// The kept words of the file; nothing when it cannot be read or keeps
// fewer than 2 words.
std::optional<std::vector<std::string>> LoadWordList(const std::string& path);

}  // namespace sites
