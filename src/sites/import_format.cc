#include "sites/import_format.h"

namespace sites {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfFile = '\x1A';

}  // namespace

ImportReader::ImportReader(std::string_view file_bytes) : bytes_(file_bytes) {}

bool ImportReader::AtEnd() const { return pos_ >= bytes_.size() || bytes_[pos_] == kEndOfFile; }

std::string_view ImportReader::ReadLine() {
  if (AtEnd()) return {};
  // A plain scan: find_first_of would look each byte up in the set of
  // stops with a library call of its own.
  size_t stop = pos_;
  while (stop < bytes_.size() && bytes_[stop] != kCarriageReturn && bytes_[stop] != kEndOfFile) {
    ++stop;
  }
  const std::string_view line = bytes_.substr(pos_, stop - pos_);
  pos_ = stop;
  // A Ctrl-Z stays unread so the file keeps reporting its end.
  if (pos_ < bytes_.size() && bytes_[pos_] == kCarriageReturn) {
    ++pos_;
    if (pos_ < bytes_.size() && bytes_[pos_] == kLineFeed) ++pos_;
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
  site.StoreField(Field::kSiteName, name);
  for (size_t i = 1; i < kAllFields.size(); ++i) {
    if (AtEnd()) break;
    site.StoreField(kAllFields[i], TrimTrailingSpaces(ReadLine()));
  }
  return site;
}

}  // namespace sites
