#include "sites/matching/long_site_scan.h"

#include <utf8proc.h>

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/cp437.h"

namespace sites {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Letters compare with their case bit set, any other byte as it is.
char MaskOf(char c) { return IsLetter(c) ? 0x20 : 0; }

constexpr char32_t kHangulFirst = 0xAC00;
constexpr char32_t kHangulLast = 0xD7A3;

}  // namespace

bool CharFoldsToItself(char32_t ch) {
  // A Hangul syllable is taken apart and put together again as it was.
  if (ch >= kHangulFirst && ch <= kHangulLast) return true;
  const utf8proc_property_t* p = utf8proc_get_property(static_cast<utf8proc_int32_t>(ch));
  if (p->category == UTF8PROC_CATEGORY_MN || p->category == UTF8PROC_CATEGORY_MC ||
      p->category == UTF8PROC_CATEGORY_ME) {
    return false;
  }
  if (p->casefold_seqindex != UINT16_MAX) return false;
  // Only canonical decompositions apply (no compatibility ones).
  return p->decomp_seqindex == UINT16_MAX || p->decomp_type != 0;
}

LongSiteScan::LongSiteScan(const TextMatcher& matcher)
    : matcher_(matcher), needle_(matcher.needle()) {
  usable_ = !needle_.empty() && platform::IsPrintableAscii(needle_);
  if (!usable_) return;
  mask0_ = MaskOf(needle_.front());
  want0_ = static_cast<char>(needle_.front() | mask0_);
  mask1_ = MaskOf(needle_.back());
  want1_ = static_cast<char>(needle_.back() | mask1_);
}

bool LongSiteScan::PairAt(std::string_view texts, size_t at) const {
  return static_cast<char>(texts[at] | mask0_) == want0_ &&
         static_cast<char>(texts[at + needle_.size() - 1] | mask1_) == want1_;
}

bool LongSiteScan::MayMatch(std::string_view texts) const {
  if (!usable_) return true;
  const size_t size = needle_.size();
  // One pass finds the places that may hold the needle among the ASCII
  // and whether there is more than ASCII: a site that has any other
  // character is looked at character by character only when no such place
  // was found.
  size_t at = 0;
  bool wide = false;
#if defined(__SSE2__)
  const __m128i m0 = _mm_set1_epi8(mask0_);
  const __m128i w0 = _mm_set1_epi8(want0_);
  const __m128i m1 = _mm_set1_epi8(mask1_);
  const __m128i w1 = _mm_set1_epi8(want1_);
  int high = 0;
  // Both loads stay within the texts: the second ends at at + size - 1 + 16.
  for (; at + size - 1 + 16 <= texts.size(); at += 16) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texts.data() + at));
    const __m128i end =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(texts.data() + at + size - 1));
    const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(first, m0), w0),
                                       _mm_cmpeq_epi8(_mm_or_si128(end, m1), w1));
    if (_mm_movemask_epi8(both) != 0) return true;
    high |= _mm_movemask_epi8(first);
  }
  wide = high != 0;
#endif
  // The bytes from here on have not been looked at for more than ASCII.
  const size_t unseen = at;
  for (; at + size <= texts.size(); ++at) {
    if (PairAt(texts, at)) return true;
  }
  // Texts hold no controls: their ASCII is printable ASCII.
  if (!wide && platform::PrintableAsciiLength(texts.substr(unseen)) == texts.size() - unseen) {
    return false;
  }
  for (at = platform::PrintableAsciiLength(texts); at < texts.size();) {
    utf8proc_int32_t ch = 0;
    const utf8proc_ssize_t length =
        utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(texts.data() + at),
                         static_cast<utf8proc_ssize_t>(texts.size() - at), &ch);
    if (length <= 0 || !CharFoldsToItself(static_cast<char32_t>(ch))) {
      return matcher_.FoldOfRunHolds(texts);
    }
    at += static_cast<size_t>(length);
    at += platform::PrintableAsciiLength(texts.substr(at));
  }
  return false;
}

}  // namespace sites
