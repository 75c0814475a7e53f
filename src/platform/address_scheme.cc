#include "platform/address_scheme.h"

#include <algorithm>
#include <array>

namespace platform {

namespace {

constexpr std::array<std::string_view, 4> kHarmlessSchemes = {"http", "https", "ftp", "mailto"};

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSchemeChar(char c) {
  return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '+' || c == '-' || c == '.';
}
// What a browser drops from the ends of a link before it reads it.
bool IsControlOrSpace(char c) { return static_cast<unsigned char>(c) <= 0x20; }
// What it drops from anywhere in it.
bool IsTabOrLineEnd(char c) { return c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

// The address is read where it lies, with no copy: it is called for every
// site of an HTML listing, and a copy of a sealed file's address would stay
// behind in freed memory.
std::optional<std::string> AddressScheme(std::string_view address) {
  size_t at = 0;
  while (at < address.size() && IsControlOrSpace(address[at])) ++at;
  // The scheme runs to the first colon; any other character but a scheme
  // character (tabs and line ends aside) before it means there is none.
  std::string scheme;
  for (; at < address.size(); ++at) {
    const char c = address[at];
    if (IsTabOrLineEnd(c)) continue;
    if (c == ':') break;
    if (!IsSchemeChar(c) || (scheme.empty() && !IsAsciiLetter(c))) return std::nullopt;
    scheme.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  if (at == address.size() || scheme.empty()) return std::nullopt;
  // A host name (one with a dot, or localhost) and digits up to the end or
  // a '/' are a host and a port. Only a host: "javascript:1/alert(1)" is a
  // script however much it looks like a port.
  if (scheme.find('.') == std::string::npos && scheme != "localhost") return scheme;
  size_t digits = 0;
  for (++at; at < address.size(); ++at) {
    const char c = address[at];
    if (IsTabOrLineEnd(c)) continue;
    if (!IsAsciiDigit(c)) return digits != 0 && c == '/' ? std::nullopt : std::optional(scheme);
    ++digits;
  }
  return std::nullopt;
}

bool HasHarmlessScheme(std::string_view address) {
  const std::optional<std::string> scheme = AddressScheme(address);
  return !scheme || std::find(kHarmlessSchemes.begin(), kHarmlessSchemes.end(), *scheme) !=
                        kHarmlessSchemes.end();
}

}  // namespace platform
