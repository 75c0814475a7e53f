#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {
namespace {

// The glyph of every byte, as the PC's character generator draws it.
// clang-format off
constexpr std::array<char16_t, 256> kGlyphs = {
    // 0x00: a blank; 0x01..0x1F: the pictures.
    u' ', u'☺', u'☻', u'♥', u'♦', u'♣', u'♠', u'•', u'◘', u'○', u'◙', u'♂', u'♀', u'♪', u'♫', u'☼',
    u'►', u'◄', u'↕', u'‼', u'¶', u'§', u'▬', u'↨', u'↑', u'↓', u'→', u'←', u'∟', u'↔', u'▲', u'▼',
    // 0x20..0x7E: ASCII; 0x7F: the house.
    u' ', u'!', u'"', u'#', u'$', u'%', u'&', u'\'', u'(', u')', u'*', u'+', u',', u'-', u'.', u'/',
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u':', u';', u'<', u'=', u'>', u'?',
    u'@', u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O',
    u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z', u'[', u'\\', u']', u'^', u'_',
    u'`', u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o',
    u'p', u'q', u'r', u's', u't', u'u', u'v', u'w', u'x', u'y', u'z', u'{', u'|', u'}', u'~', u'⌂',
    // 0x80..0xFF: accented letters, symbols, box drawing, Greek and mathematics.
    u'Ç', u'ü', u'é', u'â', u'ä', u'à', u'å', u'ç', u'ê', u'ë', u'è', u'ï', u'î', u'ì', u'Ä', u'Å',
    u'É', u'æ', u'Æ', u'ô', u'ö', u'ò', u'û', u'ù', u'ÿ', u'Ö', u'Ü', u'¢', u'£', u'¥', u'₧', u'ƒ',
    u'á', u'í', u'ó', u'ú', u'ñ', u'Ñ', u'ª', u'º', u'¿', u'⌐', u'¬', u'½', u'¼', u'¡', u'«', u'»',
    u'░', u'▒', u'▓', u'│', u'┤', u'╡', u'╢', u'╖', u'╕', u'╣', u'║', u'╗', u'╝', u'╜', u'╛', u'┐',
    u'└', u'┴', u'┬', u'├', u'─', u'┼', u'╞', u'╟', u'╚', u'╔', u'╩', u'╦', u'╠', u'═', u'╬', u'╧',
    u'╨', u'╤', u'╥', u'╙', u'╘', u'╒', u'╓', u'╫', u'╪', u'┘', u'┌', u'█', u'▄', u'▌', u'▐', u'▀',
    u'α', u'ß', u'Γ', u'π', u'Σ', u'σ', u'µ', u'τ', u'Φ', u'Θ', u'Ω', u'δ', u'∞', u'φ', u'ε', u'∩',
    u'≡', u'±', u'≥', u'≤', u'⌠', u'⌡', u'÷', u'≈', u'°', u'∙', u'·', u'√', u'ⁿ', u'²', u'■',
    u'\u00A0',
};

// Characters typed or named differently from the glyph table that still have an
// obvious CP437 form (Greek letters the table shows under a look-alike).
constexpr std::pair<char16_t, uint8_t> kAliases[] = {
    {u'β', 0xE1},  // beta, drawn as sharp s
    {u'μ', 0xE6},  // Greek mu, drawn as micro sign
    {u'Ω', 0xEA},  // ohm sign
    {u'ϕ', 0xED},  // phi symbol
    {u'∅', 0xED},  // empty set
    {u'∈', 0xEE},  // element of
};

struct ReverseEntry {
  char16_t ch;
  uint8_t byte;
};
// clang-format on

// Every non-ASCII glyph (pictures included) and alias, sorted by character.
constexpr auto kReverse = [] {
  std::array<ReverseEntry, 256 - 0x5F + std::size(kAliases)> table{};
  size_t n = 0;
  for (int b = 0; b < 256; ++b) {
    if (kGlyphs[b] >= 0x80) table[n++] = {kGlyphs[b], static_cast<uint8_t>(b)};
  }
  for (const auto& [ch, byte] : kAliases) table[n++] = {ch, byte};
  std::sort(table.begin(), table.begin() + n,
            [](const ReverseEntry& a, const ReverseEntry& b) { return a.ch < b.ch; });
  return std::pair{table, n};
}();

struct Utf8Glyph {
  char bytes[3];
  uint8_t size;
};

constexpr std::array<Utf8Glyph, 256> kUtf8 = [] {
  std::array<Utf8Glyph, 256> table{};
  for (int b = 0; b < 256; ++b) {
    const char32_t c = kGlyphs[b];
    Utf8Glyph& g = table[b];
    if (c < 0x80) {
      g = {{static_cast<char>(c), 0, 0}, 1};
    } else if (c < 0x800) {
      g = {{static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0}, 2};
    } else {
      g = {{static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))},
           3};
    }
  }
  return table;
}();

// The bytes whose UTF-8 is the byte itself (the printable ASCII ones; the
// control bytes are written as their pictures).
constexpr std::array<bool, 256> kSameInUtf8 = [] {
  std::array<bool, 256> table{};
  for (int b = 0; b < 256; ++b) {
    table[b] = kUtf8[b].size == 1 && static_cast<uint8_t>(kUtf8[b].bytes[0]) == b;
  }
  return table;
}();

constexpr std::array<uint8_t, 256> kUpper = [] {
  std::array<uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b) table[b] = static_cast<uint8_t>(b);
  for (int b = 'a'; b <= 'z'; ++b) table[b] = static_cast<uint8_t>(b - 'a' + 'A');
  table[0x84] = 0x8E;  // ä Ä
  table[0x94] = 0x99;  // ö Ö
  table[0x81] = 0x9A;  // ü Ü
  table[0x82] = 0x90;  // é É
  table[0xA4] = 0xA5;  // ñ Ñ
  table[0x86] = 0x8F;  // å Å
  table[0x87] = 0x80;  // ç Ç
  return table;
}();

}  // namespace

std::optional<char32_t> DecodeUtf8(std::string_view text, size_t& i) {
  const auto lead = static_cast<uint8_t>(text[i]);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  int extra;
  char32_t ch;
  char32_t min;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, ch = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, ch = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, ch = lead & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() - i <= static_cast<size_t>(extra)) return std::nullopt;
  for (int k = 1; k <= extra; ++k) {
    const auto cont = static_cast<uint8_t>(text[i + k]);
    if ((cont & 0xC0) != 0x80) return std::nullopt;
    ch = (ch << 6) | (cont & 0x3F);
  }
  if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return std::nullopt;
  i += extra + 1;
  return ch;
}

char32_t Cp437ToUnicode(uint8_t byte) { return kGlyphs[byte]; }

std::optional<uint8_t> UnicodeToCp437(char32_t ch) {
  if (ch < 0x80) return static_cast<uint8_t>(ch);
  if (ch > 0xFFFF) return std::nullopt;
  const auto& [table, size] = kReverse;
  const auto end = table.begin() + size;
  const auto it = std::lower_bound(table.begin(), end, ch,
                                   [](const ReverseEntry& e, char32_t c) { return e.ch < c; });
  if (it == end || it->ch != ch) return std::nullopt;
  return it->byte;
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  AppendCp437AsUtf8(cp437, out);
  return out;
}

namespace {

// Whether all eight bytes of a word are printable ASCII (0x20 to 0x7E): no
// byte has its top bit set, none lies below 0x20, none is 0x7F. The usual
// word-at-a-time tests, exact for every byte.
bool AllPrintableAscii(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  const uint64_t below_space = (word - kOnes * 0x20) & ~word & kHigh;
  const uint64_t del = word ^ (kOnes * 0x7F);
  const uint64_t is_del = (del - kOnes) & ~del & kHigh;
  return ((word & kHigh) | below_space | is_del) == 0;
}

#if defined(__SSE2__)
// Sixteen bytes at a time: a byte is printable ASCII when, taken as signed,
// it is above 0x1F (which bytes from 0x80 up are not) and below 0x7F.
// Printable sets those bytes to all ones; the mask has bit i for byte i.
__m128i Printable(__m128i bytes) {
  return _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F)),
                       _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x7F)));
}
int PrintableMask(__m128i bytes) { return _mm_movemask_epi8(Printable(bytes)); }

__m128i Load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
#endif

}  // namespace

// A table's texts are checked with these, megabytes at a time but mostly a
// field at a time: wide steps, then the last step taken over again
// overlapping the one before rather than a byte at a time (the bytes it
// looks at twice have passed already).
bool IsPrintableAscii(std::string_view text) {
  const char* p = text.data();
  const size_t n = text.size();
#if defined(__SSE2__)
  if (n >= 16) {
    size_t at = 0;
    for (; n - at >= 64; at += 64) {
      const __m128i all = _mm_and_si128(
          _mm_and_si128(Printable(Load16(p + at)), Printable(Load16(p + at + 16))),
          _mm_and_si128(Printable(Load16(p + at + 32)), Printable(Load16(p + at + 48))));
      if (_mm_movemask_epi8(all) != 0xFFFF) return false;
    }
    for (; n - at > 16; at += 16) {
      if (PrintableMask(Load16(p + at)) != 0xFFFF) return false;
    }
    return PrintableMask(Load16(p + n - 16)) == 0xFFFF;
  }
#endif
  size_t at = 0;
  for (uint64_t word; n - at >= 8; at += 8) {
    std::memcpy(&word, p + at, 8);
    if (!AllPrintableAscii(word)) return false;
  }
  if (n >= 8 && at < n) {
    uint64_t word;
    std::memcpy(&word, p + n - 8, 8);
    return AllPrintableAscii(word);
  }
  for (; at < n; ++at) {
    if (!kSameInUtf8[static_cast<uint8_t>(p[at])]) return false;
  }
  return true;
}

size_t PrintableAsciiLength(std::string_view text) {
  const char* p = text.data();
  const size_t n = text.size();
  size_t at = 0;
#if defined(__SSE2__)
  if (n >= 16) {
    for (; n - at > 16; at += 16) {
      const int mask = PrintableMask(Load16(p + at));
      if (mask != 0xFFFF) return at + static_cast<size_t>(__builtin_ctz(~mask));
    }
    // The last sixteen bytes: those before `at` among them are printable.
    const int mask = PrintableMask(Load16(p + n - 16));
    return mask == 0xFFFF ? n : n - 16 + static_cast<size_t>(__builtin_ctz(~mask));
  }
#endif
  for (uint64_t word; n - at >= 8; at += 8) {
    std::memcpy(&word, p + at, 8);
    if (!AllPrintableAscii(word)) break;
  }
  while (at < n && kSameInUtf8[static_cast<uint8_t>(p[at])]) ++at;
  return at;
}

namespace {

template <class Text>
void AppendCp437AsUtf8To(std::string_view cp437, Text& out) {
  // Runs of bytes that are the same in both are copied whole, found eight
  // bytes at a time: most site text is plain ASCII, and a byte at a time was
  // most of an export's time.
  const char* p = cp437.data();
  const char* const end = p + cp437.size();
  while (p != end) {
    const char* run = p;
    uint64_t word;
    while (end - run >= 8 && (std::memcpy(&word, run, 8), AllPrintableAscii(word))) run += 8;
    while (run != end && kSameInUtf8[static_cast<uint8_t>(*run)]) ++run;
    out.append(p, static_cast<size_t>(run - p));
    if (run == end) break;
    const Utf8Glyph& g = kUtf8[static_cast<uint8_t>(*run)];
    out.append(g.bytes, g.size);
    p = run + 1;
  }
}

}  // namespace

void AppendCp437AsUtf8(std::string_view cp437, std::string& out) {
  AppendCp437AsUtf8To(cp437, out);
}
void AppendCp437AsUtf8(std::string_view cp437, std::pmr::string& out) {
  AppendCp437AsUtf8To(cp437, out);
}

std::optional<std::string> Utf8ToCp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const std::optional<char32_t> ch = DecodeUtf8(utf8, i);
    if (!ch) return std::nullopt;
    const std::optional<uint8_t> byte = UnicodeToCp437(*ch);
    if (!byte) return std::nullopt;
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

std::string FileNameForDisplay(std::string_view native_name) {
  std::string out;
  out.reserve(native_name.size());
  size_t replaced = 0;
  AppendUtf8AsCp437(native_name, out, &replaced);
  return out;
}

std::string FileNameFromForm(std::string_view typed) { return Cp437ToUtf8(typed); }

void AppendUtf8AsCp437(std::string_view utf8, std::string& out, size_t* replaced,
                       std::string_view unwanted) {
  size_t i = 0;
  while (i < utf8.size()) {
    const size_t at = i;
    std::optional<char32_t> ch = DecodeUtf8(utf8, i);
    if (!ch) i = at + 1;  // one stray byte, one '?'
    std::optional<uint8_t> byte = ch ? UnicodeToCp437(*ch) : std::nullopt;
    if (byte && *ch >= 0x80 && unwanted.find(static_cast<char>(*byte)) != std::string_view::npos) {
      byte.reset();
    }
    if (byte) {
      out.push_back(static_cast<char>(*byte));
    } else {
      out.push_back('?');
      ++*replaced;
    }
  }
}

bool IsMultiByteUtf8(std::string_view text) {
  bool multi_byte = false;
  size_t i = 0;
  while (i < text.size()) {
    // Runs of ASCII are the common case: 32 bytes at a time (a whole import
    // file is looked at before it is read), then eight.
    for (uint64_t words[4]; i + sizeof words <= text.size(); i += sizeof words) {
      std::memcpy(words, text.data() + i, sizeof words);
      if ((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080u) break;
    }
    while (i + 8 <= text.size()) {
      uint64_t word;
      std::memcpy(&word, text.data() + i, sizeof word);
      if (word & 0x8080808080808080u) break;
      i += 8;
    }
    if (i >= text.size()) break;
    if (static_cast<uint8_t>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    if (!DecodeUtf8(text, i)) return false;
    multi_byte = true;
  }
  return multi_byte;
}

void AppendUtf8(char32_t ch, std::string& out) {
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    if (ch >= 0xD800 && ch <= 0xDFFF) return;
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch <= 0x10FFFF) {
    out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

uint8_t UpperCp437(uint8_t byte) { return kUpper[byte]; }

std::string UpperCp437(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(kUpper[static_cast<uint8_t>(c)]);
  return out;
}

}  // namespace platform
