// The settings file beside the program (LINKVLT.INI): a few "Key=value"
// lines under "[Section]" headers, written by the user with a text editor and
// only ever read by the program.
//
// The reading rules are deliberately simple and fixed, so that a file reads
// the same everywhere:
//   - Only CR LF ends a line; a lone CR or LF is an ordinary character. A file
//     with LF-only line ends therefore has no key lines at all.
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
#include <string>
#include <string_view>

namespace settings {

// Files larger than this are treated as empty: a settings file is a few
// hundred bytes, and a mistaken multi-gigabyte one must not be read whole.
inline constexpr size_t kMaxSettingsFileBytes = size_t{16} * 1024 * 1024;

// The value of `key` in `section` of a settings file whose whole contents
// are `file_bytes`; empty when there is no such key line.
std::string ReadSettingFromText(std::string_view file_bytes, std::string_view section,
                                std::string_view key);

// The value of `key` in `section` of the settings file named
// `settings_file_name` (a CP437 path). The file is read afresh at every call
// so that an edit takes effect at the next use. Never fails: an empty name,
// a missing, unreadable or oversized file, or a missing key gives an empty
// text; callers apply their own defaults.
std::string ReadSetting(const std::string& settings_file_name, std::string_view section,
                        std::string_view key);

}  // namespace settings
