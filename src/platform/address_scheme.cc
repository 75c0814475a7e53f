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

std::optional<std::string> AddressScheme(std::string_view address) {
  while (!address.empty() && IsControlOrSpace(address.front())) address.remove_prefix(1);
  std::string link;
  for (char c : address) {
    if (!IsTabOrLineEnd(c)) link.push_back(c);
  }
  const size_t colon = link.find(':');
  if (colon == std::string::npos || colon == 0 || !IsAsciiLetter(link[0])) return std::nullopt;
  if (!std::all_of(link.begin(), link.begin() + static_cast<std::ptrdiff_t>(colon), IsSchemeChar)) {
    return std::nullopt;
  }
  std::string scheme = link.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  // A host name (one with a dot, or localhost) and digits up to the end or
  // a '/' are a host and a port. Only a host: "javascript:1/alert(1)" is a
  // script however much it looks like a port.
  const std::string_view rest = std::string_view(link).substr(colon + 1);
  const size_t digits = rest.find_first_not_of("0123456789");
  const bool host = scheme.find('.') != std::string::npos || scheme == "localhost";
  if (host && digits != 0 && (digits == std::string_view::npos || rest[digits] == '/')) {
    return std::nullopt;
  }
  return scheme;
}

bool HasHarmlessScheme(std::string_view address) {
  const std::optional<std::string> scheme = AddressScheme(address);
  return !scheme || std::find(kHarmlessSchemes.begin(), kHarmlessSchemes.end(), *scheme) !=
                        kHarmlessSchemes.end();
}

}  // namespace platform
