#include "sites/exchange/import_format.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/cp437.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sites {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfFile = '\x1A';

// The high bit of each byte of the word that is `byte`, and possibly of
// bytes after such a one (a borrow runs on): the lowest bit set is exact.
uint64_t BytesEqualTo(uint64_t word, char byte) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  const uint64_t x = word ^ (kOnes * static_cast<uint8_t>(byte));
  return (x - kOnes) & ~x & kHigh;
}

// Where the line that starts at `from` stops, for the last bytes of the
// text, which are fewer than a block of stops: at its line end, a Ctrl-Z or
// the end of the bytes. Eight bytes at a time up to the word that holds a
// stop, whose place in it a bit count gives.
size_t FindLineStop(std::string_view bytes, size_t from, char line_end) {
  const size_t size = bytes.size();
  const char* const data = bytes.data();
  if constexpr (std::endian::native == std::endian::little) {
    for (uint64_t word; from + 8 <= size; from += 8) {
      std::memcpy(&word, data + from, 8);
      if (const uint64_t stops = BytesEqualTo(word, line_end) | BytesEqualTo(word, kEndOfFile)) {
        return from + static_cast<size_t>(std::countr_zero(stops)) / 8;
      }
    }
  }
  while (from < size && data[from] != line_end && data[from] != kEndOfFile) ++from;
  return from;
}

#if defined(__SSE2__)
// The 16 bytes at `text` + `at` where they are among the first `length`,
// spaces where they are not.
__m128i PaddedPiece(const char* text, size_t length, size_t at) {
  const __m128i lanes = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const auto left = static_cast<char>(static_cast<int>(length) - static_cast<int>(at));
  const __m128i keep = _mm_cmpgt_epi8(_mm_set1_epi8(left), lanes);
  const __m128i piece = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
  return _mm_or_si128(_mm_and_si128(keep, piece), _mm_andnot_si128(keep, _mm_set1_epi8(' ')));
}

// What StorePadded may read from its text: at most 64 bytes, whatever the
// width.
constexpr size_t kPaddedReadBytes = 64;

// Writes exactly `width` bytes (8 to 64) at `dest`: the first `length` of
// `text`, then spaces. kPaddedReadBytes from `text` must be readable. A site's
// fields are a few bytes each, and the copy and fill of each, a byte at a
// time, were most of an import's work; here each field is one to four
// stores, the last one overlapping the one before where the width is not a
// multiple of the piece.
void StorePadded(uint8_t* dest, size_t width, const char* text, size_t length) {
  if (width < 16) {
    const __m128i piece = PaddedPiece(text, length, 0);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dest), piece);
    const __m128i tail = PaddedPiece(text, length, width - 8);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dest + width - 8), tail);
    return;
  }
  size_t at = 0;
  for (; at + 16 <= width; at += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + at), PaddedPiece(text, length, at));
  }
  if (at < width) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + width - 16),
                     PaddedPiece(text, length, width - 16));
  }
}
#endif

}  // namespace

TextShape DetectTextShape(std::string_view file_bytes) {
  const std::string_view text = file_bytes.substr(0, file_bytes.find(kEndOfFile));
  return TextShape{text.find(kCarriageReturn) == std::string_view::npos,
                   platform::IsMultiByteUtf8(text)};
}

ImportReader::ImportReader(std::string_view file_bytes, TextShape shape)
    : bytes_(file_bytes),
      line_end_(shape.lf_lines ? kLineFeed : kCarriageReturn),
      fields_(shape.utf8) {
  if (bytes_.size() >= kStopBlock) stops_ = StopsIn(bytes_.data(), line_end_);
}

uint64_t ImportReader::StopsIn(const char* data, char line_end) {
#if defined(__SSE2__)
  const __m128i ends = _mm_set1_epi8(line_end);
  const __m128i eofs = _mm_set1_epi8(kEndOfFile);
  uint64_t stops = 0;
  for (int piece = 0; piece < 4; ++piece) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * piece));
    const auto bits = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, ends), _mm_cmpeq_epi8(v, eofs))));
    stops |= uint64_t{bits} << (16 * piece);
  }
  return stops;
#else
  uint64_t stops = 0;
  for (size_t i = 0; i < kStopBlock; ++i) {
    if (data[i] == line_end || data[i] == kEndOfFile) stops |= uint64_t{1} << i;
  }
  return stops;
#endif
}

size_t ImportReader::NextStop() {
  // The stops of a block are found together and taken one a line: lines
  // are short (a site's six average under twenty bytes), and a search that
  // starts afresh for each line ends at a different place in its last
  // compare every time, which the processor cannot foresee.
  while (block_ + kStopBlock <= bytes_.size()) {
    const size_t passed = pos_ > block_ ? pos_ - block_ : 0;  // bytes of the block already read
    const uint64_t ahead = passed >= kStopBlock ? 0 : stops_ & (~uint64_t{0} << passed);
    if (ahead != 0) return block_ + static_cast<size_t>(std::countr_zero(ahead));
    block_ += kStopBlock;
    if (block_ + kStopBlock <= bytes_.size()) stops_ = StopsIn(bytes_.data() + block_, line_end_);
  }
  return FindLineStop(bytes_, std::max(pos_, block_), line_end_);
}

std::string_view ImportReader::ReadLine() {
  if (AtEnd()) return {};
  const size_t stop = NextStop();
  const std::string_view line = bytes_.substr(pos_, stop - pos_);
  pos_ = stop;
  // A Ctrl-Z stays unread so the file keeps reporting its end. A LF after
  // the CR belongs to the line end; in a file of LF line ends there is none.
  if (pos_ < bytes_.size() && bytes_[pos_] == line_end_) {
    ++pos_;
    if (line_end_ == kCarriageReturn && pos_ < bytes_.size() && bytes_[pos_] == kLineFeed) ++pos_;
  }
  return line;
}

template <class Out>
std::optional<Out> ImportReader::Next() {
  if (stopped_ || AtEnd()) return std::nullopt;
  // The blank test looks at the whole line, not at the part that fits the
  // field: a name of 32 spaces and more text is a site with an empty name.
  const std::string_view name = TrimTrailingSpaces(ReadLine());
  if (name.empty()) {
    stopped_ = true;
    return std::nullopt;
  }
  std::optional<Out> site(std::in_place);
  StoreLine(*site, Field::kSiteName, name);
  for (size_t i = 1; i < kAllFields.size(); ++i) {
    if (AtEnd()) break;
    StoreLine(*site, kAllFields[i], ReadLine());
  }
  fields_.EndSite();
  return site;
}

std::optional<SiteRecord> ImportReader::NextSite() { return Next<SiteRecord>(); }

std::optional<LongSite> ImportReader::NextLongSite() { return Next<LongSite>(); }

void ImportReader::StoreLine(SiteRecord& site, Field field, std::string_view line) {
#if defined(__SSE2__)
  // A CP437 line that fits its field is the field as it is, spaces after
  // it: trailing spaces in the line change nothing then. The pieces read
  // may run past the line, never past the text.
  const FieldLayout layout = LayoutOf(field);
  const auto width = static_cast<size_t>(layout.width);
  if (!fields_.utf8() && line.size() <= width &&
      static_cast<size_t>(bytes_.data() + bytes_.size() - line.data()) >= kPaddedReadBytes) {
    StorePadded(site.bytes.data() + layout.offset, width, line.data(), line.size());
    return;
  }
#endif
  fields_.Store(site, field, line);
}

}  // namespace sites
