#include "sites/matching/dos_record_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define LV_SEARCH_AVX2 1
#endif

#include "platform/cp437.h"

namespace sites {

namespace {

#if defined(LV_SEARCH_AVX2)
bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// The quick test's scan (DosRecordScan::NextStart) thirty-two bytes a compare,
// where the processor has AVX2: a byte folds to want0 under mask0 and, for
// a pair, the byte `gap` after it to want1 under mask1. Scans from *pos in
// whole rounds of 64 bytes; returns where the first such place is, or leaves
// *pos at the first byte no round looked at and returns `size`.
__attribute__((target("avx2"))) size_t ScanAvx2(const char* block, size_t* pos, size_t size,
                                                char mask0, char want0, bool pair, size_t gap,
                                                char mask1, char want1) {
  const __m256i m0 = _mm256_set1_epi8(mask0);
  const __m256i w0 = _mm256_set1_epi8(want0);
  const __m256i m1 = _mm256_set1_epi8(mask1);
  const __m256i w1 = _mm256_set1_epi8(want1);
  size_t at = *pos;
  // The second byte's load reads `gap` bytes past the round.
  for (; at + 64 + gap <= size; at += 64) {
    const auto* p = reinterpret_cast<const __m256i*>(block + at);
    __m256i low = _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(p), m0), w0);
    __m256i high = _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(p + 1), m0), w0);
    if (pair) {
      const auto* q = reinterpret_cast<const __m256i*>(block + at + gap);
      low =
          _mm256_and_si256(low, _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(q), m1), w1));
      high = _mm256_and_si256(
          high, _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(q + 1), m1), w1));
    }
    const uint64_t hits = static_cast<uint32_t>(_mm256_movemask_epi8(low)) |
                          static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high)))
                              << 32;
    if (hits != 0) return at + static_cast<size_t>(std::countr_zero(hits));
  }
  *pos = at;
  return size;
}
#endif

// For each byte of a record, the end of the field that holds it.
constexpr std::array<uint8_t, kRecordSize> kFieldEndAt = [] {
  std::array<uint8_t, kRecordSize> ends{};
  for (const FieldLayout& f : kFields) {
    for (int i = f.offset; i < f.offset + f.width; ++i) {
      ends[static_cast<size_t>(i)] = static_cast<uint8_t>(f.offset + f.width);
    }
  }
  return ends;
}();

char FoldAsciiLetter(char c) {
  const auto b = static_cast<uint8_t>(c);
  return static_cast<char>(static_cast<uint8_t>(b - 'a') < 26 ? b - ('a' - 'A') : b);
}

// A byte as the quick test compares it: letters to lower case by setting
// the case bit, any other byte as it is. A byte of the needle is compared
// with its mask set; only the two cases of a letter give that byte then.
uint8_t CaseMask(char needle_byte) {
  return static_cast<uint8_t>(needle_byte - 'A') < 26 ? 0x20 : 0x00;
}
bool SameFolded(char byte, char want, uint8_t mask) {
  return static_cast<char>(static_cast<uint8_t>(byte) | mask) == want;
}

}  // namespace

DosRecordScan::DosRecordScan(std::string_view search_string, std::optional<Field> field)
    : needle_(platform::UpperCp437(TrimTrailingSpaces(search_string))) {
  usable_ = !needle_.empty() && std::all_of(needle_.begin(), needle_.end(),
                                            [](char c) { return static_cast<uint8_t>(c) < 0x80; });
  if (field) {
    offset_ = static_cast<size_t>(LayoutOf(*field).offset);
    width_ = static_cast<size_t>(LayoutOf(*field).width);
  } else {
    width_ = kRecordSize;
  }
}

DosRecordScan DosRecordScan::Nowhere(std::string_view search_string) {
  DosRecordScan scan(search_string, std::nullopt);
  scan.searched_ = false;  // no field is searched, so nothing can match
  return scan;
}

int DosRecordScan::FirstCandidate(int from) const {
  if (!searched_) return records_;
  if (!usable_) return from;
  const size_t size = static_cast<size_t>(records_) * kRecordSize;
  size_t pos = static_cast<size_t>(from) * kRecordSize;
  while ((pos = NextStart(pos, size)) != size) {
    const size_t in_record = pos % kRecordSize;
    if (in_record >= offset_ && in_record < offset_ + width_ &&
        in_record + needle_.size() <= kFieldEndAt[in_record] && FoldedMatchAt(pos, size)) {
      return static_cast<int>(pos / kRecordSize);
    }
    ++pos;
  }
  return records_;
}

// Whether the folded needle starts at pos. The block is not folded as a
// whole: that was a second pass over it, writing as much as it read.
bool DosRecordScan::FoldedMatchAt(size_t pos, size_t size) const {
  if (size - pos < needle_.size()) return false;
  for (size_t i = 0; i < needle_.size(); ++i) {
    if (FoldAsciiLetter(block_[pos + i]) != needle_[i]) return false;
  }
  return true;
}

// The first place from pos on whose first and last bytes for the needle
// fold to the needle's first and last (the first one alone for a needle
// of one byte); size when none. The two ends of a word are a far rarer
// pair in site text than its first two letters, whose pair ("ke", "in")
// half the words of a table may begin with.
size_t DosRecordScan::NextStart(size_t pos, size_t size) const {
  const uint8_t mask0 = CaseMask(needle_[0]);
  const char want0 = static_cast<char>(static_cast<uint8_t>(needle_[0]) | mask0);
  const bool pair = needle_.size() >= 2;
  const size_t gap = pair ? needle_.size() - 1 : 0;
  const uint8_t mask1 = pair ? CaseMask(needle_.back()) : 0;
  const char want1 = pair ? static_cast<char>(static_cast<uint8_t>(needle_.back()) | mask1) : 0;
#if defined(LV_SEARCH_AVX2)
  if (HasAvx2()) {
    const size_t found = ScanAvx2(block_, &pos, size, static_cast<char>(mask0), want0, pair, gap,
                                  static_cast<char>(mask1), want1);
    if (found != size) return found;
  }
#endif
#if defined(__SSE2__)
  // Sixty-four bytes a round, both ends of the needle at once: this scan
  // is most of a search's time, and a first byte alone is common enough
  // in site text to stop it every few dozen bytes.
  const __m128i m0 = _mm_set1_epi8(static_cast<char>(mask0));
  const __m128i w0 = _mm_set1_epi8(want0);
  const __m128i m1 = _mm_set1_epi8(static_cast<char>(mask1));
  const __m128i w1 = _mm_set1_epi8(want1);
  const auto hits16 = [&](size_t at) {
    const auto* p = reinterpret_cast<const __m128i*>(block_ + at);
    __m128i hits = _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(p), m0), w0);
    if (pair) {
      const auto* q = reinterpret_cast<const __m128i*>(block_ + at + gap);
      hits = _mm_and_si128(hits, _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(q), m1), w1));
    }
    return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits)));
  };
  // The second byte's load reads `gap` bytes past the round.
  for (; pos + 64 + gap <= size; pos += 64) {
    const uint64_t hits =
        hits16(pos) | hits16(pos + 16) << 16 | hits16(pos + 32) << 32 | hits16(pos + 48) << 48;
    if (hits != 0) return pos + static_cast<size_t>(std::countr_zero(hits));
  }
  for (; pos + 16 + gap <= size; pos += 16) {
    if (const uint64_t hits = hits16(pos); hits != 0) {
      return pos + static_cast<size_t>(std::countr_zero(hits));
    }
  }
#endif
  for (; pos < size; ++pos) {
    if (!SameFolded(block_[pos], want0, mask0)) continue;
    if (!pair || (pos + gap < size && SameFolded(block_[pos + gap], want1, mask1))) return pos;
  }
  return size;
}

}  // namespace sites
