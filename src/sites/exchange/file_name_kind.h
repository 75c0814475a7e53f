// What a file's name says it holds, for the import and the export: the
// ending after the last dot, compared without case for A-Z.
#pragma once

#include <string_view>

namespace sites {

// True when `name` ends in `lower_suffix` (given in lower case), A-Z of the
// name compared without case.
bool NameEndsWith(std::string_view name, std::string_view lower_suffix);

inline bool IsCsvName(std::string_view name) { return NameEndsWith(name, ".csv"); }
inline bool IsHtmlName(std::string_view name) {
  return NameEndsWith(name, ".htm") || NameEndsWith(name, ".html");
}

}  // namespace sites
