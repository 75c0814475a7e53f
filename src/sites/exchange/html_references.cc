/*
 * Copies text through while turning character references into UTF-8. The scan jumps from one
 * ampersand to the next, and the body up to the semicolon is either parsed as a number or looked
 * up by name. A body that yields nothing leaves its ampersand as plain text.
 */
#include "sites/exchange/html_references.h"

#include <optional>
#include <utility>

#include "platform/cp437.h"

namespace sites {

namespace {

constexpr size_t kLongestReference = 12;  // "&#x10FFFF;" and a little room

constexpr std::pair<std::string_view, char32_t> kNamed[] = {
    {"amp", U'&'}, {"lt", U'<'}, {"gt", U'>'}, {"quot", U'"'}, {"apos", U'\''}, {"nbsp", 0xA0},
};

std::optional<char32_t> NumericReference(std::string_view body) {
  int base = 10;
  if (!body.empty() && (body.front() == 'x' || body.front() == 'X')) {
    base = 16;
    body.remove_prefix(1);
  }
  if (body.empty()) return std::nullopt;
  char32_t value = 0;
  for (const char c : body) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * static_cast<char32_t>(base) + static_cast<char32_t>(digit);
    // Checked after each digit, so the next multiplication cannot overflow 32 bits.
    if (value > 0x10FFFF) return char32_t{0};  // no character: becomes '?'
  }
  return value;
}

}  // namespace

void AppendHtmlDecoded(std::string_view utf8, std::string& out) {
  size_t i = 0;
  while (i < utf8.size()) {
    const size_t amp = utf8.find('&', i);
    if (amp == std::string_view::npos) break;
    out.append(utf8.substr(i, amp - i));
    i = amp + 1;
    // The semicolon must lie within 11 bytes after the ampersand, which keeps a stray ampersand
    // from searching the whole text.
    const size_t semicolon = utf8.substr(0, amp + kLongestReference).find(';', amp);
    if (semicolon == std::string_view::npos) {
      out.push_back('&');
      continue;
    }
    const std::string_view body = utf8.substr(amp + 1, semicolon - amp - 1);
    std::optional<char32_t> ch;
    if (!body.empty() && body.front() == '#') {
      ch = NumericReference(body.substr(1));
    } else {
      for (const auto& [name, value] : kNamed) {
        if (body == name) ch = value;
      }
    }
    // Only the ampersand is passed over, so the rest is scanned again: in "&x&lt;" the body "x&lt"
    // fails, yet "&lt;" still decodes.
    if (!ch) {
      out.push_back('&');
      continue;
    }
    // No character: the replacement character, which the import then
    // counts as a character CP437 lacks.
    const bool none = *ch == 0 || (*ch >= 0xD800 && *ch <= 0xDFFF);
    platform::AppendUtf8(none ? char32_t{0xFFFD} : *ch, out);
    // Decoded output is not scanned again: "&amp;lt;" becomes "&lt;", not "<".
    i = semicolon + 1;
  }
  out.append(utf8.substr(i));
}

}  // namespace sites
