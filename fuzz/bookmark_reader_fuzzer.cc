// The bookmarks reader over arbitrary bytes, with and without the DOCTYPE
// line in front: it must end, give fields of one line without white space
// at either end, give every site an address, and read the same bytes the
// same way twice.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "sites/exchange/bookmark_reader.h"
#include "sites/site_record.h"

namespace {

std::vector<sites::SiteRecord> AllSites(std::string_view bytes) {
  sites::BookmarkReader reader(bytes);
  std::vector<sites::SiteRecord> out;
  while (std::optional<sites::SiteRecord> site = reader.NextSite()) {
    // Each link takes at least "<a>" of the file.
    FUZZ_CHECK(out.size() <= bytes.size() / 3);
    out.push_back(*site);
  }
  FUZZ_CHECK(!reader.NextSite().has_value());
  FUZZ_CHECK(static_cast<size_t>(reader.tally().cut_sites) <= out.size());
  FUZZ_CHECK(static_cast<size_t>(reader.tally().changed_fields) <= out.size() * 4);
  // Each entry left out took at least "<hr>" or "<a>" of the file.
  FUZZ_CHECK(static_cast<size_t>(reader.tally().no_address) <= bytes.size() / 3);
  return out;
}

void CheckSites(std::string_view bytes) {
  const std::vector<sites::SiteRecord> read = AllSites(bytes);
  // The page's own white space becomes spaces. A character (a reference,
  // or a character beyond ASCII) may still be one whose CP437 picture is a
  // tab or form feed byte (the circle and the female sign), which is
  // stored as that byte; only the pictures of CR, LF and Ctrl-Z are not.
  const bool characters = bytes.find('&') != std::string_view::npos ||
                          std::any_of(bytes.begin(), bytes.end(),
                                      [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
  for (const sites::SiteRecord& site : read) {
    for (const sites::Field field : sites::kAllFields) {
      const std::string value = site.TrimmedField(field);
      FUZZ_CHECK(value.find_first_of("\r\n\x1A") == std::string::npos);
      FUZZ_CHECK(characters || value.find_first_of("\t\f") == std::string::npos);
      FUZZ_CHECK(value.empty() || value.front() != ' ');
    }
    // Bookmarks carry no user names or passwords.
    FUZZ_CHECK(site.TrimmedField(sites::Field::kUsername).empty());
    FUZZ_CHECK(site.TrimmedField(sites::Field::kPassword).empty());
    // Entries without an address are left out; a link without text is
    // named by its address.
    FUZZ_CHECK(!site.TrimmedField(sites::Field::kAddress).empty());
    FUZZ_CHECK(!site.TrimmedField(sites::Field::kSiteName).empty());
  }
  FUZZ_CHECK(AllSites(bytes) == read);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckSites(bytes);
  const std::string with_doctype = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n" + std::string(bytes);
  FUZZ_CHECK(sites::IsBookmarkFile(with_doctype));
  CheckSites(with_doctype);
  return 0;
}
