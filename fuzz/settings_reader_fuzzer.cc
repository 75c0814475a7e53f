// The settings reader over an arbitrary file, section and key. Besides not
// crashing it must keep its documented rules: the value is a piece of the
// file that holds no CR LF, spaces and NULs in the names do not matter, and
// neither does the case of A-Z.
//
// Input layout: one byte giving the section length (mod 32), one the key
// length (mod 32), the section, the key, and the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "settings/settings_file.h"

namespace {

std::string Squeezed(std::string_view name) {
  std::string out;
  for (const char c : name)
    if (c != ' ' && c != '\0') out.push_back(c);
  return out;
}

std::string Flipped(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const size_t section_length = std::min<size_t>(data[0] % 32, rest.size());
  const std::string_view section = rest.substr(0, section_length);
  rest.remove_prefix(section_length);
  const size_t key_length = std::min<size_t>(data[1] % 32, rest.size());
  const std::string_view key = rest.substr(0, key_length);
  const std::string_view file = rest.substr(key_length);

  const std::string value = settings::ReadSettingFromText(file, section, key);
  FUZZ_CHECK(value.find("\r\n") == std::string::npos);
  FUZZ_CHECK(file.find(value) != std::string_view::npos);
  FUZZ_CHECK(settings::ReadSettingFromText(file, Squeezed(section), Squeezed(key)) == value);
  FUZZ_CHECK(settings::ReadSettingFromText(file, Flipped(section), Flipped(key)) == value);
  return 0;
}
