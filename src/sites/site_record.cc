#include "sites/site_record.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/cp437.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sites {

namespace {

// The fields must tile the record exactly, in order, or every file written
// by one build would be misread by another.
constexpr bool FieldsTileRecord() {
  int next = 0;
  for (const FieldLayout& f : kFields) {
    if (f.offset != next || f.width <= 0) return false;
    next += f.width;
  }
  return next == kRecordSize;
}
static_assert(FieldsTileRecord());
static_assert(sizeof(SiteRecord) == kRecordSize);

constexpr int kListNameWidth = 26;
constexpr int kListAddressWidth = 50;
constexpr int kMaxMarkCount = std::numeric_limits<int16_t>::max();

// The number with its sign character in front (a space, or '-'), written
// without a string of its own: the list writes one per site.
template <class Text>
void AppendSignedNumber(int value, Text& out) {
  char digits[12];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  if (value >= 0) out += ' ';
  out.append(digits, static_cast<size_t>(end - digits));
}

// Where each field lies in the record seen as three 64-bit words (bit i of
// the record is byte i): the lower and upper word it touches (the same one
// for most fields) and its bits in each.
struct FieldWords {
  size_t lower;
  size_t upper;
  uint64_t lower_mask;
  uint64_t upper_mask;
};

constexpr uint64_t BitsOfWord(size_t word, size_t begin, size_t end) {
  uint64_t mask = 0;
  for (size_t bit = std::max(begin, word * 64); bit < end && bit < word * 64 + 64; ++bit) {
    mask |= uint64_t{1} << (bit - word * 64);
  }
  return mask;
}

constexpr std::array<FieldWords, kFieldCount> kFieldWords = [] {
  std::array<FieldWords, kFieldCount> words{};
  for (size_t f = 0; f < kFieldCount; ++f) {
    const auto begin = static_cast<size_t>(kFields[f].offset);
    const auto end = begin + static_cast<size_t>(kFields[f].width);
    const size_t lower = begin / 64;
    const size_t upper = (end - 1) / 64;
    words[f] = {lower, upper, BitsOfWord(lower, begin, end), BitsOfWord(upper, begin, end)};
  }
  return words;
}();

// No field may span more than two words, or the look above would miss text.
static_assert([] {
  for (const FieldLayout& f : kFields) {
    if ((f.offset + f.width - 1) / 64 - f.offset / 64 > 1) return false;
  }
  return true;
}());

}  // namespace

std::string_view TrimTrailingSpaces(std::string_view text) {
  // Fields are mostly padding, and every export, listing and search trims
  // every field: look at eight bytes at a time, and find the last one that
  // is not a space in a word with a bit count instead of a loop.
  constexpr uint64_t kSpaces = 0x2020202020202020ull;
  size_t end = text.size();
  if constexpr (std::endian::native == std::endian::little) {
    while (end >= sizeof(uint64_t)) {
      uint64_t word;
      std::memcpy(&word, text.data() + end - sizeof word, sizeof word);
      if (const uint64_t other = word ^ kSpaces; other != 0) {
        // The highest non-zero byte is the last byte that is not a space.
        const auto last = static_cast<size_t>(63 - std::countl_zero(other)) / 8;
        return text.substr(0, end - sizeof word + last + 1);
      }
      end -= sizeof word;
    }
  }
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

std::array<std::string_view, kFieldCount> SiteRecord::TrimmedFields() const {
  std::array<std::string_view, kFieldCount> fields;
  const auto* base = reinterpret_cast<const char*>(bytes.data());
#if defined(__SSE2__)
  // Bit i of the three words is set when byte i is not a space: sixteen
  // bytes a compare, then each field's last such byte by a bit count.
  static_assert(kRecordSize == 3 * 64);
  std::array<uint64_t, 3> text_bits{};
  const __m128i spaces = _mm_set1_epi8(' ');
  for (size_t chunk = 0; chunk < kRecordSize / 16; ++chunk) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + 16 * chunk));
    const auto space_mask =
        static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, spaces))));
    text_bits[chunk / 4] |= (~space_mask & 0xFFFF) << (16 * (chunk % 4));
  }
  // A field lies in at most two of the words: its last text byte is the
  // highest bit of its part of the upper word, or failing that of the lower.
  for (size_t f = 0; f < kFieldCount; ++f) {
    const FieldWords& w = kFieldWords[f];
    size_t word = w.upper;
    uint64_t bits = text_bits[w.upper] & w.upper_mask;
    if (bits == 0) {
      word = w.lower;
      bits = text_bits[w.lower] & w.lower_mask;
    }
    const auto begin = static_cast<size_t>(kFields[f].offset);
    const size_t length =
        bits == 0 ? 0 : word * 64 + static_cast<size_t>(63 - std::countl_zero(bits)) + 1 - begin;
    fields[f] = std::string_view(base + begin, length);
  }
#else
  for (size_t f = 0; f < kFieldCount; ++f) fields[f] = TrimTrailingSpaces(FieldView(kAllFields[f]));
#endif
  return fields;
}

std::string_view SiteRecord::FieldView(Field field) const {
  const FieldLayout f = LayoutOf(field);
  return platform::BytesAsText(
      std::span(bytes).subspan(static_cast<size_t>(f.offset), static_cast<size_t>(f.width)));
}

std::string SiteRecord::TrimmedField(Field field) const {
  return std::string(TrimTrailingSpaces(FieldView(field)));
}

void SiteRecord::StoreField(Field field, std::string_view text) {
  const FieldLayout f = LayoutOf(field);
  const size_t n = std::min(text.size(), static_cast<size_t>(f.width));
  uint8_t* dest = bytes.data() + f.offset;
  std::copy_n(text.begin(), n, dest);
  std::fill(dest + n, dest + f.width, uint8_t{' '});
}

bool SiteRecord::BothNameAndAddressEmpty() const {
  return TrimTrailingSpaces(FieldView(Field::kSiteName)).empty() &&
         TrimTrailingSpaces(FieldView(Field::kAddress)).empty();
}

MarkTable::MarkTable(int count) { Resize(count); }

void MarkTable::Resize(int new_count) {
  new_count = std::clamp(new_count, 0, kMaxMarkCount);
  entries_.resize(static_cast<size_t>(new_count) + 1, 0);
}

void MarkTable::Toggle(int record_number) {
  if (!InRange(record_number)) return;
  int16_t& entry = entries_[record_number];
  entry = entry == 0 ? static_cast<int16_t>(record_number) : int16_t{0};
}

bool MarkTable::IsMarked(int record_number) const { return Entry(record_number) != 0; }

int16_t MarkTable::Entry(int record_number) const {
  return InRange(record_number) ? entries_[record_number] : int16_t{0};
}

bool MarkTable::AnyMarked() const {
  return std::any_of(entries_.begin() + 1, entries_.end(), [](int16_t e) { return e != 0; });
}

void MarkTable::Clear() { std::fill(entries_.begin(), entries_.end(), int16_t{0}); }

namespace {

template <class Text>
void WriteListLine(const SiteRecord& record, int record_number, bool marked, Text& line) {
  line.clear();
  line.reserve(1 + 7 + 1 + kListNameWidth + kListAddressWidth);
  if (marked) line += '*';
  AppendSignedNumber(record_number, line);
  line += ' ';
  line += record.FieldView(Field::kSiteName).substr(0, kListNameWidth);
  line += record.FieldView(Field::kAddress).substr(0, kListAddressWidth);
}

}  // namespace

std::string ListLine(const SiteRecord& record, int record_number, bool marked) {
  std::string line;
  WriteListLine(record, record_number, marked, line);
  return line;
}

void SetListLine(const SiteRecord& record, int record_number, bool marked, std::string& line) {
  WriteListLine(record, record_number, marked, line);
}

void SetListLine(const SiteRecord& record, int record_number, bool marked, std::pmr::string& line) {
  WriteListLine(record, record_number, marked, line);
}

std::string MarkedListLine(std::string_view previous_line) {
  std::string line = "*";
  line += TrimTrailingSpaces(previous_line);
  return line;
}

bool FieldContains(std::string_view field_full_width, std::string_view search_string) {
  // Fields and search strings are short: folded on the stack, since a
  // search tests every field of every site that may match.
  constexpr size_t kOnStack = 256;
  const std::string_view field = TrimTrailingSpaces(field_full_width);
  const std::string_view search = TrimTrailingSpaces(search_string);
  if (field.size() > kOnStack || search.size() > kOnStack) {
    return platform::UpperCp437(field).find(platform::UpperCp437(search)) != std::string::npos;
  }
  std::array<char, kOnStack> haystack;
  std::array<char, kOnStack> needle;
  auto fold = [](std::string_view text, std::array<char, kOnStack>& out) {
    for (size_t i = 0; i < text.size(); ++i) {
      out[i] = static_cast<char>(platform::UpperCp437(static_cast<uint8_t>(text[i])));
    }
    return std::string_view(out.data(), text.size());
  };
  return fold(field, haystack).find(fold(search, needle)) != std::string_view::npos;
}

}  // namespace sites
