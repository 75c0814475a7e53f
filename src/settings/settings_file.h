// The settings files (LINKVLT.INI): a few "Key=value" lines under
// "[Section]" headers, written by the user with a text editor and only ever
// read by the program. There are three: the user's own, read first, the
// system's in /etc, which gives every key the user's file lacks, and the one
// beside the program, for the keys neither of the others has.
//
// The reading rules are deliberately simple and fixed, so that a file reads
// the same everywhere:
//   - A line ends at CR LF or at a lone LF; a lone CR is an ordinary
//     character.
//   - The section is the first "[name]" anywhere in the file (A-Z compared
//     without case), at the start of a line or not. It runs up to the
//     character before the next "[" after it (even one inside a value) or up
//     to the first empty line after it, whichever comes first.
//   - A key line is "Key=value" at the very start of a line, the key compared
//     without case for A-Z, nothing between the key and "=". The first one
//     starting inside the section counts.
//   - The value is the rest of the line, as written (spaces kept, no quotes,
//     no escapes). A key line without a line end after it reads as empty.
//   - Spaces and NUL bytes in the requested section and key are dropped.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

// Files larger than this are treated as empty: a settings file is a few
// hundred bytes, and a mistaken multi-gigabyte one must not be read whole.
inline constexpr size_t kMaxSettingsFileBytes = size_t{16} * 1024 * 1024;

// The value of `key` in `section` of a settings file whose whole contents
// are `file_bytes`; nothing when there is no such key line (a key line
// without a line end after it is none).
std::optional<std::string> FindSettingInText(std::string_view file_bytes, std::string_view section,
                                             std::string_view key);
// The same with an empty text for a missing key line.
std::string ReadSettingFromText(std::string_view file_bytes, std::string_view section,
                                std::string_view key);

// The value of `key` in `section` of the settings file named
// `settings_file_name` (a CP437 path). The file is read afresh at every call
// so that an edit takes effect at the next use. Never fails: an empty name,
// a missing, unreadable or oversized file, or a missing key gives an empty
// text; callers apply their own defaults.
std::string ReadSetting(const std::string& settings_file_name, std::string_view section,
                        std::string_view key);
// As ReadSetting, nothing where it gives an empty text for want of a key line
// (no name, no file, no such key); an empty value written in the file is "".
std::optional<std::string> FindSetting(const std::string& settings_file_name,
                                       std::string_view section, std::string_view key);

// The settings files the program reads, in the system's own bytes; an empty
// name is a file that does not exist.
struct SettingsFiles {
  std::string user;            // $XDG_CONFIG_HOME/linkvlt/LINKVLT.INI
  std::string beside_program;  // the program path with ".EXE" made ".INI"
  std::string system;          // /etc/linkvlt/LINKVLT.INI
};

// The value of `key` from the first of the user's, the system's and the
// program's file that has a key line for it (an empty value included, so a
// user can switch a setting off); empty when none has. All are read afresh
// at every call.
std::string ReadSetting(const SettingsFiles& files, std::string_view section, std::string_view key);

// A settings file that is there but cannot be read, and why
// (platform::WhyUnreadable). Its settings count as missing, so the other
// files answer for its keys.
struct UnreadableSettingsFile {
  std::string name;  // the system's own bytes
  std::string reason;
};
// The settings files that cannot be read, in the order they are read.
std::vector<UnreadableSettingsFile> UnreadableSettingsFiles(const SettingsFiles& files);

}  // namespace settings
