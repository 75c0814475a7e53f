#include "settings/settings_file.h"

#include <algorithm>
#include <optional>

#include "platform/text_files.h"

namespace settings {

namespace {

// Line ends (CR LF, or LF alone as editors here write them) become this one
// byte, so that the text is a run of separator-delimited lines and "line
// start" means "after a separator". A byte 1 already in the file is
// therefore a line end too; no editor writes one.
constexpr char kSeparator = '\x01';

std::string JoinLinesWithSeparators(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  size_t from = 0;
  for (size_t lf = bytes.find('\n'); lf != std::string_view::npos; lf = bytes.find('\n', from)) {
    // The CR of a CR LF pair goes with the LF; a CR anywhere else is an
    // ordinary byte of its line.
    const size_t line_end = lf > from && bytes[lf - 1] == '\r' ? lf - 1 : lf;
    text.append(bytes.substr(from, line_end - from));
    text.push_back(kSeparator);
    from = lf + 1;
  }
  text.append(bytes.substr(from));
  return text;
}

std::string WithoutSpacesAndNuls(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c != ' ' && c != '\0') out.push_back(c);
  }
  return out;
}

// Only A-Z and a-z are folded; accented CP437 letters compare exactly.
char FoldAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Both needles start with a byte that is no letter ("[" or the separator),
// so candidates are found with a plain search for it.
size_t FindCaseBlind(std::string_view text, std::string_view needle, size_t from) {
  for (size_t i = text.find(needle.front(), from);
       i != std::string_view::npos && needle.size() <= text.size() - i;
       i = text.find(needle.front(), i + 1)) {
    if (std::equal(needle.begin(), needle.end(), text.begin() + static_cast<std::ptrdiff_t>(i),
                   [](char a, char b) { return FoldAsciiLetter(a) == FoldAsciiLetter(b); })) {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::optional<std::string> FindSettingInText(std::string_view file_bytes, std::string_view section,
                                             std::string_view key) {
  const std::string text = JoinLinesWithSeparators(file_bytes);
  const std::string header = "[" + WithoutSpacesAndNuls(section) + "]";
  const std::string key_line_start = std::string(1, kSeparator) + WithoutSpacesAndNuls(key) + "=";

  const size_t header_pos = FindCaseBlind(text, header, 0);
  if (header_pos == std::string::npos) return std::nullopt;

  // The next "[" is looked for after the whole header, not at its own
  // opening bracket; this only matters for a section name that itself holds
  // a "[".
  const size_t bracket = text.find('[', header_pos + header.size());
  const size_t before_bracket = bracket == std::string::npos ? text.size() : bracket - 1;
  const size_t empty_line = text.find("\x01\x01", header_pos);
  const size_t at_empty_line = empty_line == std::string::npos ? before_bracket : empty_line;
  const size_t section_limit = std::min(before_bracket, at_empty_line);

  // The header's own line ends in a separator, so a key line directly under
  // the header is found like any other. Only the first match after the
  // header is considered: when it lies past the section's end the key is
  // absent, even if the section holds nothing else of that name.
  const size_t match = FindCaseBlind(text, key_line_start, header_pos);
  if (match == std::string::npos) return std::nullopt;
  const size_t key_first_char = match + 1;
  if (key_first_char > section_limit) return std::nullopt;

  // The value may run past the section limit (a "[" inside it ends the
  // section only for the lines after it); it always runs to its line end.
  const size_t value_begin = match + key_line_start.size();
  const size_t value_end = text.find(kSeparator, value_begin);
  if (value_end == std::string::npos) return std::nullopt;
  return text.substr(value_begin, value_end - value_begin);
}

std::string ReadSettingFromText(std::string_view file_bytes, std::string_view section,
                                std::string_view key) {
  return FindSettingInText(file_bytes, section, key).value_or(std::string());
}

std::optional<std::string> FindSetting(const std::string& settings_file_name,
                                       std::string_view section, std::string_view key) {
  if (settings_file_name.empty()) return std::nullopt;
  if (!platform::IsRegularFile(settings_file_name)) return std::nullopt;
  // An oversized or unreadable file comes back as nothing: read as empty.
  const std::optional<std::string> bytes =
      platform::ReadWholeFile(settings_file_name, kMaxSettingsFileBytes);
  if (!bytes) return std::nullopt;
  return FindSettingInText(*bytes, section, key);
}

std::string ReadSetting(const std::string& settings_file_name, std::string_view section,
                        std::string_view key) {
  return FindSetting(settings_file_name, section, key).value_or(std::string());
}

std::string ReadSetting(const SettingsFiles& files, std::string_view section,
                        std::string_view key) {
  if (std::optional<std::string> own = FindSetting(files.user, section, key)) return *own;
  if (std::optional<std::string> system = FindSetting(files.system, section, key)) return *system;
  return ReadSetting(files.beside_program, section, key);
}

std::vector<UnreadableSettingsFile> UnreadableSettingsFiles(const SettingsFiles& files) {
  std::vector<UnreadableSettingsFile> unreadable;
  for (const std::string* name : {&files.user, &files.system, &files.beside_program}) {
    if (name->empty()) continue;
    std::string reason = platform::WhyUnreadable(*name, kMaxSettingsFileBytes);
    if (!reason.empty()) unreadable.push_back({*name, std::move(reason)});
  }
  return unreadable;
}

}  // namespace settings
