#include "sites/import_format.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/cp437.h"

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

}  // namespace

TextShape DetectTextShape(std::string_view file_bytes) {
  const std::string_view text = file_bytes.substr(0, file_bytes.find(kEndOfFile));
  return TextShape{text.find(kCarriageReturn) == std::string_view::npos,
                   platform::IsMultiByteUtf8(text)};
}

ImportReader::ImportReader(std::string_view file_bytes, TextShape shape)
    : bytes_(file_bytes),
      line_end_(shape.lf_lines ? kLineFeed : kCarriageReturn),
      fields_(shape.utf8) {}

bool ImportReader::AtEnd() const { return pos_ >= bytes_.size() || bytes_[pos_] == kEndOfFile; }

std::string_view ImportReader::ReadLine() {
  if (AtEnd()) return {};
  // Eight bytes at a time up to the word that holds a stop, whose place in
  // it a bit count gives; byte by byte only for the last few bytes of the
  // text. find_first_of would look each byte up in the set of stops with a
  // library call of its own.
  const char line_end = line_end_;
  size_t stop = pos_;
  bool found = false;
  if constexpr (std::endian::native == std::endian::little) {
    for (uint64_t word; stop + 8 <= bytes_.size(); stop += 8) {
      std::memcpy(&word, bytes_.data() + stop, 8);
      if (const uint64_t stops = BytesEqualTo(word, line_end) | BytesEqualTo(word, kEndOfFile)) {
        stop += static_cast<size_t>(std::countr_zero(stops)) / 8;
        found = true;
        break;
      }
    }
  }
  while (!found && stop < bytes_.size() && bytes_[stop] != line_end && bytes_[stop] != kEndOfFile) {
    ++stop;
  }
  const std::string_view line = bytes_.substr(pos_, stop - pos_);
  pos_ = stop;
  // A Ctrl-Z stays unread so the file keeps reporting its end. A LF after
  // the CR belongs to the line end; in a file of LF line ends there is none.
  if (pos_ < bytes_.size() && bytes_[pos_] == line_end) {
    ++pos_;
    if (line_end == kCarriageReturn && pos_ < bytes_.size() && bytes_[pos_] == kLineFeed) ++pos_;
  }
  return line;
}

std::optional<SiteRecord> ImportReader::NextSite() {
  if (stopped_ || AtEnd()) return std::nullopt;
  // The blank test looks at the whole line, not at the part that fits the
  // field: a name of 32 spaces and more text is a site with an empty name.
  const std::string_view name = TrimTrailingSpaces(ReadLine());
  if (name.empty()) {
    stopped_ = true;
    return std::nullopt;
  }
  SiteRecord site;
  fields_.Store(site, Field::kSiteName, name);
  for (size_t i = 1; i < kAllFields.size(); ++i) {
    if (AtEnd()) break;
    fields_.Store(site, kAllFields[i], ReadLine());
  }
  fields_.EndSite();
  return site;
}

}  // namespace sites
