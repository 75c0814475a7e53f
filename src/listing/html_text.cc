#include "listing/html_text.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/cp437.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// Whether some byte of the 16 needs a reference (as AnySpecial of a word).
bool AnySpecial16(__m128i b) {
  // Signed compares: bytes of 0x80 and up are negative, so below 0x20.
  __m128i special =
      _mm_or_si128(_mm_cmplt_epi8(b, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(b, _mm_set1_epi8(0x7F)));
  for (const char c : {'&', '<', '>', '"'}) {
    special = _mm_or_si128(special, _mm_cmpeq_epi8(b, _mm_set1_epi8(c)));
  }
  return _mm_movemask_epi8(special) != 0;
}
#endif

// Whether no byte of the text needs a reference. A name or an address is a
// few dozen bytes and almost always plain: with SSE2 the text is looked at
// in pieces of 16, the last one overlapping the one before, and a text of 8
// to 15 bytes as its first and last eight; no byte past the text is read.
bool AllPlain(std::string_view text) {
  const char* p = text.data();
  const size_t size = text.size();
#if defined(__SSE2__)
  const auto load = [](const char* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  };
  if (size >= 16) {
    for (size_t at = 0; at + 16 <= size; at += 16) {
      if (AnySpecial16(load(p + at))) return false;
    }
    return size % 16 == 0 || !AnySpecial16(load(p + size - 16));
  }
  if (size >= 8) {
    const auto half = [](const char* at) {
      return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
    };
    return !AnySpecial16(_mm_unpacklo_epi64(half(p), half(p + size - 8)));
  }
#endif
  return PlainRunEnd(text, 0) == size;
}

// `utf8`: the text is UTF-8 for a page in UTF-8, whose bytes from 0x80 up
// stay as they are.
template <bool utf8, class Text>
void AppendHtmlTextTo(std::string_view cp437, Text& out) {
  if (AllPlain(cp437)) {
    out.append(cp437);
    return;
  }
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
        if (utf8 && static_cast<uint8_t>(c) >= 0x80) {
          out.push_back(c);
          break;
        }
        out += "&#";
        out += std::to_string(
            static_cast<uint32_t>(platform::Cp437ToUnicode(static_cast<uint8_t>(c))));
        out.push_back(';');
        break;
    }
    at = end + 1;
  }
}

}  // namespace

std::string HtmlText(std::string_view cp437) {
  std::string out;
  AppendHtmlText(cp437, out);
  return out;
}

void AppendHtmlText(std::string_view cp437, std::string& out) {
  AppendHtmlTextTo<false>(cp437, out);
}
void AppendHtmlText(std::string_view cp437, std::pmr::string& out) {
  AppendHtmlTextTo<false>(cp437, out);
}

void AppendHtmlUtf8(std::string_view utf8, std::string& out) { AppendHtmlTextTo<true>(utf8, out); }
void AppendHtmlUtf8(std::string_view utf8, std::pmr::string& out) {
  AppendHtmlTextTo<true>(utf8, out);
}

}  // namespace listing
