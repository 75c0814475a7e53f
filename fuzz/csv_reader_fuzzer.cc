// The CSV readers over arbitrary bytes. The row reader must move forward
// with every row, and what it reads, written again by the CSV writer, must
// read back the same. The site reader must give one-line fields, count no
// more than it read, turn control bytes into '?', say where a quote left
// open starts, and give back the same sites from its own export.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "platform/cp437.h"
#include "sites/exchange/csv_import.h"
#include "sites/exchange/csv_reader.h"
#include "sites/exchange/csv_writer.h"
#include "sites/exchange/export_format.h"
#include "sites/site_record.h"

namespace {

std::vector<std::vector<std::string>> AllRows(std::string_view bytes, char separator) {
  sites::CsvReader reader(bytes, separator);
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  size_t last = 0;
  while (reader.NextRow(row)) {
    FUZZ_CHECK(reader.position() > last);
    FUZZ_CHECK(reader.position() <= bytes.size());
    last = reader.position();
    rows.push_back(row);
  }
  FUZZ_CHECK(!reader.NextRow(row));
  return rows;
}

std::string Written(const std::vector<std::vector<std::string>>& rows) {
  std::string out;
  for (const std::vector<std::string>& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) {
      if (i) out += ',';
      sites::AppendCsvField(row[i], out);
    }
    out += "\r\n";
  }
  return out;
}

std::vector<sites::SiteRecord> AllSites(std::string_view bytes, bool utf8,
                                        sites::ImportTally* tally) {
  sites::CsvSiteReader reader(bytes, utf8);
  if (reader.unclosed_quote_line() > 0) {
    // On a line of the file, and only where a quote was left open.
    size_t lines = 1;
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
        ++lines;
    }
    FUZZ_CHECK(static_cast<size_t>(reader.unclosed_quote_line()) <= lines);
    FUZZ_CHECK(bytes.find('"') != std::string_view::npos);
  }
  std::vector<sites::SiteRecord> out;
  while (std::optional<sites::SiteRecord> site = reader.NextSite()) {
    FUZZ_CHECK(reader.header_known());
    FUZZ_CHECK(out.size() <= bytes.size());
    out.push_back(*site);
  }
  FUZZ_CHECK(!reader.NextSite().has_value());
  *tally = reader.tally();
  return out;
}

bool BlankOrTabs(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::vector<std::vector<std::string>> rows = AllRows(bytes, ',');
  FUZZ_CHECK(AllRows(Written(rows), ',') == rows);

  sites::ImportTally tally;
  const bool utf8 = platform::IsMultiByteUtf8(bytes);
  const std::vector<sites::SiteRecord> read = AllSites(bytes, utf8, &tally);
  FUZZ_CHECK(tally.changed_fields >= 0 && tally.cut_sites >= 0);
  FUZZ_CHECK(static_cast<size_t>(tally.changed_fields) <= read.size() * sites::kFieldCount);
  FUZZ_CHECK(static_cast<size_t>(tally.cut_sites) <= read.size());

  bool round_trips = true;
  const sites::ExportForm csv = sites::ExportFormFor("x.csv", platform::TextForm::kDos);
  std::string exported = sites::ExportHeader(csv, true);
  for (const sites::SiteRecord& site : read) {
    for (const sites::Field field : sites::kAllFields) {
      const std::string_view value = site.FieldView(field);
      // A field is one line.
      FUZZ_CHECK(value.find_first_of("\r\n") == std::string_view::npos);
      // Control bytes of the file become '?' (in UTF-8 a character may
      // still be the picture that CP437 stores as such a byte).
      if (!utf8) {
        for (const char c : value) FUZZ_CHECK(static_cast<uint8_t>(c) >= 0x20 && c != '\x7F');
      }
      // NUL is written as a space and Ctrl-Z as the arrow, which the import
      // takes as '?': neither comes back as itself.
      if (value.find_first_of(std::string_view("\0\x1A", 2)) != std::string_view::npos) {
        round_trips = false;
      }
    }
    // A site without a name comes back named after its host.
    if (BlankOrTabs(site.TrimmedField(sites::Field::kSiteName))) round_trips = false;
    sites::AppendExportSite(site, csv, exported);
  }
  if (round_trips) {
    // The export opens with a byte order mark, which the file reader takes
    // off before the CSV reader sees the UTF-8 rows.
    const std::string_view bom = "\xEF\xBB\xBF";
    FUZZ_CHECK(std::string_view(exported).starts_with(bom));
    sites::ImportTally again_tally;
    FUZZ_CHECK(AllSites(std::string_view(exported).substr(bom.size()), true, &again_tally) == read);
    FUZZ_CHECK(again_tally.changed_fields == 0 && again_tally.cut_sites == 0);
  }
  return 0;
}
