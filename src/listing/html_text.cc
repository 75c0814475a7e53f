#include "listing/html_text.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/cp437.h"

namespace listing {

namespace {

// Bytes that stand for themselves on the page: printable ASCII but the four
// that HTML gives a meaning.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  for (int b = 0x20; b < 0x7F; ++b) plain[b] = true;
  for (const char c : {'&', '<', '>', '"'}) plain[static_cast<uint8_t>(c)] = false;
  return plain;
}();

bool Plain(char c) { return kPlain[static_cast<uint8_t>(c)]; }

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Whether some byte of the word is zero (exact as a yes or no).
constexpr uint64_t AnyZero(uint64_t word) { return (word - kOnes) & ~word & kHighBits; }
constexpr uint64_t AnyEqual(uint64_t word, char c) {
  return AnyZero(word ^ (kOnes * static_cast<uint8_t>(c)));
}

// Whether some byte of the word needs a reference: a control byte, 0x7F and
// up, or one of the four that HTML gives a meaning.
constexpr bool AnySpecial(uint64_t word) {
  const uint64_t below_space = (word - kOnes * 0x20) & ~word & kHighBits;
  return (below_space | (word & kHighBits) | AnyEqual(word, '\x7F') | AnyEqual(word, '&') |
          AnyEqual(word, '<') | AnyEqual(word, '>') | AnyEqual(word, '"')) != 0;
}

// The end of the run of plain bytes from `at`: eight bytes at a time while
// a whole word is plain, as almost every name and address is.
size_t PlainRunEnd(std::string_view text, size_t at) {
  uint64_t word;
  while (text.size() - at >= sizeof word) {
    std::memcpy(&word, text.data() + at, sizeof word);
    if (AnySpecial(word)) break;
    at += sizeof word;
  }
  while (at < text.size() && Plain(text[at])) ++at;
  return at;
}

}  // namespace

std::string HtmlText(std::string_view cp437) {
  std::string out;
  AppendHtmlText(cp437, out);
  return out;
}

void AppendHtmlText(std::string_view cp437, std::string& out) {
  size_t at = 0;
  while (at < cp437.size()) {
    // Most text is plain: copy each run of it in one piece.
    const size_t end = PlainRunEnd(cp437, at);
    out.append(cp437, at, end - at);
    if (end == cp437.size()) break;
    const char c = cp437[end];
    switch (c) {
      case '&': out.append("&amp;", 5); break;
      case '<': out.append("&lt;", 4); break;
      case '>': out.append("&gt;", 4); break;
      case '"': out.append("&quot;", 6); break;
      default:
        out += "&#";
        out += std::to_string(
            static_cast<uint32_t>(platform::Cp437ToUnicode(static_cast<uint8_t>(c))));
        out.push_back(';');
        break;
    }
    at = end + 1;
  }
}

}  // namespace listing
