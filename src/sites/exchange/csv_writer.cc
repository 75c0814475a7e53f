#include "sites/exchange/csv_writer.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/cp437.h"

namespace sites {

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHigh = 0x8080808080808080ull;

// Whether a byte of the word is `byte`: the usual test for a zero byte in a
// word, exact as a yes or no.
bool HoldsByte(uint64_t word, char byte) {
  const uint64_t v = word ^ (kOnes * static_cast<uint8_t>(byte));
  return ((v - kOnes) & ~v & kHigh) != 0;
}

// Whether the text holds any of the bytes, sixteen of its bytes a compare
// (eight without SSE2).
template <class... Bytes>
bool HoldsAnyOf(std::string_view text, Bytes... bytes) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= text.size(); i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const __m128i hits = (_mm_cmpeq_epi8(block, _mm_set1_epi8(bytes)) | ...);
    if (_mm_movemask_epi8(hits) != 0) return true;
  }
#endif
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    if ((HoldsByte(word, bytes) || ...)) return true;
  }
  for (; i < text.size(); ++i) {
    if (((text[i] == bytes) || ...)) return true;
  }
  return false;
}

bool NeedsQuotes(std::string_view field) {
  return HoldsAnyOf(field, ',', '"', '\r', '\n') ||
         (!field.empty() && (field.front() == ' ' || field.back() == ' '));
}

bool HoldsCommaOrQuote(std::string_view text) { return HoldsAnyOf(text, ',', '"'); }

template <class Text>
void AppendCsvFieldTo(std::string_view field, Text& out) {
  if (!NeedsQuotes(field)) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

template <class Text>
void AppendCsvFieldOfPlainRunTo(std::string_view field, Text& out) {
  if (!field.empty() && (field.front() == ' ' || field.back() == ' ')) {
    AppendCsvFieldTo(field, out);
    return;
  }
  out += field;
}

template <class Text>
void AppendCsvFieldFromCp437To(std::string_view cp437_field, Text& out) {
  // CP437 CR and LF become pictures in UTF-8, and the comma, the quote and
  // the space stay themselves, so the CP437 bytes tell whether the UTF-8
  // text needs quotes: everything but CR and LF that NeedsQuotes looks for.
  // A NUL byte (a damaged record's) is written as a space.
  const auto blank = [](char c) { return c == ' ' || c == '\0'; };
  const bool quoted =
      (!cp437_field.empty() && (blank(cp437_field.front()) || blank(cp437_field.back()))) ||
      HoldsCommaOrQuote(cp437_field);
  if (!quoted) {
    platform::AppendCp437AsUtf8(cp437_field, out);
    return;
  }
  out += '"';
  size_t from = 0;
  for (size_t q = cp437_field.find('"'); q != std::string_view::npos;
       q = cp437_field.find('"', from)) {
    platform::AppendCp437AsUtf8(cp437_field.substr(from, q + 1 - from), out);
    out += '"';
    from = q + 1;
  }
  platform::AppendCp437AsUtf8(cp437_field.substr(from), out);
  out += '"';
}

template <class Text>
void AppendCsvRowTo(std::initializer_list<std::string_view> fields, std::string_view line_end,
                    Text& out) {
  bool first = true;
  for (const std::string_view field : fields) {
    if (!first) out += ',';
    first = false;
    AppendCsvFieldTo(field, out);
  }
  out += line_end;
}

}  // namespace

bool HoldsCsvSpecials(std::string_view text) { return HoldsAnyOf(text, ',', '"', '\r', '\n'); }

void AppendCsvFieldOfPlainRun(std::string_view field, std::string& out) {
  AppendCsvFieldOfPlainRunTo(field, out);
}
void AppendCsvFieldOfPlainRun(std::string_view field, std::pmr::string& out) {
  AppendCsvFieldOfPlainRunTo(field, out);
}

void AppendCsvField(std::string_view field, std::string& out) { AppendCsvFieldTo(field, out); }
void AppendCsvField(std::string_view field, std::pmr::string& out) { AppendCsvFieldTo(field, out); }
void AppendCsvFieldFromCp437(std::string_view cp437_field, std::string& out) {
  AppendCsvFieldFromCp437To(cp437_field, out);
}
void AppendCsvFieldFromCp437(std::string_view cp437_field, std::pmr::string& out) {
  AppendCsvFieldFromCp437To(cp437_field, out);
}
void AppendCsvRow(std::initializer_list<std::string_view> fields, std::string_view line_end,
                  std::string& out) {
  AppendCsvRowTo(fields, line_end, out);
}
void AppendCsvRow(std::initializer_list<std::string_view> fields, std::string_view line_end,
                  std::pmr::string& out) {
  AppendCsvRowTo(fields, line_end, out);
}

}  // namespace sites
