/*
 * Compares the last bytes of a name with a suffix, folding only A-Z of the name, so a suffix
 * holding a capital never matches.
 */
#include "sites/exchange/file_name_kind.h"

namespace sites {

bool NameEndsWith(std::string_view name, std::string_view lower_suffix) {
  if (name.size() < lower_suffix.size()) return false;
  const std::string_view tail = name.substr(name.size() - lower_suffix.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    const char c = tail[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != lower_suffix[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace sites
