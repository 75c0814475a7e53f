// The import reader over arbitrary bytes: it must end, yield only records
// that a line of the file could have produced, and move forward with every
// site. Whatever it reads must come back the same through the export lines,
// which is how users move sites between data files. The file reader that
// picks the reader by content must read DOS text (CR line ends, no byte
// order mark, read as DOS text when asked) exactly as the plain reader does.
// Read for a long-field file, every field is valid long-field text within
// its limit, and six-line text comes back the same through the long
// export.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "sites/exchange/export_format.h"
#include "sites/exchange/import_file.h"
#include "sites/exchange/import_format.h"
#include "sites/long_layout/long_table.h"
#include "sites/site_record.h"

namespace {

std::vector<sites::SiteRecord> ReadAll(std::string_view bytes) {
  sites::ImportReader reader(bytes);
  std::vector<sites::SiteRecord> out;
  size_t last = 0;
  while (std::optional<sites::SiteRecord> site = reader.NextSite()) {
    // Each site takes at least its name line, so the reader cannot stand
    // still and the loop ends within bytes.size() sites.
    FUZZ_CHECK(reader.position() > last);
    FUZZ_CHECK(reader.position() <= bytes.size());
    last = reader.position();
    out.push_back(*site);
  }
  // Once over, the import stays over and reads nothing more.
  FUZZ_CHECK(!reader.NextSite().has_value());
  FUZZ_CHECK(reader.position() <= bytes.size());
  return out;
}

// Through the reader that looks at the content first, bounded by the bytes.
std::vector<sites::SiteRecord> ReadAsFile(std::string_view bytes, sites::ImportFileReader& file) {
  file.Start(sites::TextReading::kDos);
  std::vector<sites::SiteRecord> out;
  while (std::optional<sites::SiteRecord> site = file.NextSite()) {
    FUZZ_CHECK(out.size() <= bytes.size());
    out.push_back(*site);
  }
  return out;
}

// DOS text as the file reader sees it: text, six lines a site, a CR
// before any Ctrl-Z, no mark of UTF-8 or UTF-16 in front.
// Text in the DOS form: CR line ends and no byte order mark (six-line text
// or a CSV export alike).
bool IsDosForm(std::string_view bytes, const sites::ImportFileReader& file) {
  if (!file.is_text()) return false;
  if (bytes.starts_with("\xEF\xBB\xBF") || bytes.starts_with("\xFF\xFE") ||
      bytes.starts_with("\xFE\xFF")) {
    return false;
  }
  return bytes.substr(0, bytes.find('\x1A')).find('\r') != std::string_view::npos;
}

bool IsDosText(std::string_view bytes, const sites::ImportFileReader& file) {
  return file.kind() == sites::ImportFileKind::kText && IsDosForm(bytes, file);
}

// The sites as a long-field file takes them, each field checked.
std::vector<sites::LongSite> ReadAsLong(std::string_view bytes, sites::ImportFileReader& file,
                                        sites::TextReading reading) {
  file.Start(reading);
  std::vector<sites::LongSite> out;
  while (std::optional<sites::LongSite> site = file.NextLongSite()) {
    FUZZ_CHECK(out.size() <= bytes.size());
    for (const sites::Field field : sites::kAllFields) {
      FUZZ_CHECK(sites::CheckLongText(site->Text(field), sites::LongFieldLimit(field)) ==
                 sites::TextFault::kFine);
    }
    out.push_back(std::move(*site));
  }
  return out;
}

// Six long lines a site, as the export writes them, read back the same
// when they can be: each site has a name (a blank one ends the import) and
// the text is still six-line text (a first name that is a CSV heading or
// a bookmarks DOCTYPE makes it another kind of file).
void CheckLongRoundTrip(const std::vector<sites::LongSite>& sites_read) {
  sites::ExportForm form;
  form.sites = sites::Layout::kLong;
  std::string exported = sites::ExportHeader(form, true);
  for (const sites::LongSite& site : sites_read) {
    if (site.Text(sites::Field::kSiteName).empty()) return;
    sites::AppendExportSite(sites::ViewOf(site), form, exported);
  }
  sites::ImportFileReader again("again.txt", exported, false);
  if (!again.is_text() || again.kind() != sites::ImportFileKind::kText) return;
  FUZZ_CHECK(!again.open_reading());
  const std::vector<sites::LongSite> read_again =
      ReadAsLong(exported, again, sites::TextReading::kUtf8);
  FUZZ_CHECK(read_again.size() == sites_read.size());
  for (size_t i = 0; i < read_again.size(); ++i) {
    FUZZ_CHECK(read_again[i].fields == sites_read[i].fields);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<sites::SiteRecord> sites_read = ReadAll(bytes);

  std::string exported;
  bool round_trips = true;
  for (const sites::SiteRecord& site : sites_read) {
    for (const sites::Field field : sites::kAllFields) {
      const std::string_view value = site.FieldView(field);
      // Line ends and Ctrl-Z end lines and files, so no field can hold one.
      FUZZ_CHECK(value.find('\r') == std::string_view::npos);
      FUZZ_CHECK(value.find('\x1A') == std::string_view::npos);
      // Every field is a piece of the file: a line's text cut to the width.
      const std::string trimmed = site.TrimmedField(field);
      FUZZ_CHECK(bytes.find(trimmed) != std::string_view::npos);
    }
    // A name of 32 spaces followed by more text is a site with an empty
    // name; it cannot be written back as a first line, so no round trip.
    if (site.TrimmedField(sites::Field::kSiteName).empty()) round_trips = false;
    sites::AppendExportLines(site, exported);
  }
  if (round_trips) {
    const std::vector<sites::SiteRecord> again = ReadAll(exported);
    FUZZ_CHECK(again == sites_read);
  }

  sites::ImportFileReader file("fuzz.txt", std::string(bytes), false);
  // Only text in the DOS form can read either way; a bookmarks file never.
  if (file.open_reading()) {
    FUZZ_CHECK(IsDosForm(bytes, file) && file.kind() != sites::ImportFileKind::kBookmarks);
  }
  if (IsDosText(bytes, file)) FUZZ_CHECK(ReadAsFile(bytes, file) == sites_read);
  if (file.is_text()) {
    for (const sites::TextReading reading : {sites::TextReading::kDos, sites::TextReading::kUtf8}) {
      const std::vector<sites::LongSite> long_sites = ReadAsLong(bytes, file, reading);
      if (file.kind() == sites::ImportFileKind::kText) CheckLongRoundTrip(long_sites);
    }
  }
  return 0;
}
