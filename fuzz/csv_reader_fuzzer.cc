// The CSV readers over arbitrary bytes. The row reader must move forward
// with every row, and what it reads, written again by the CSV writer, must
// read back the same. The site reader must give one-line fields, count no
// more than it read, and give back the same sites from its own export.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "sites/csv_import.h"
#include "sites/csv_reader.h"
#include "sites/csv_writer.h"
#include "sites/export_format.h"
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

std::vector<sites::SiteRecord> AllSites(std::string_view bytes, sites::ImportTally* tally) {
  sites::CsvSiteReader reader(bytes);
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
  const std::vector<sites::SiteRecord> read = AllSites(bytes, &tally);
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
    sites::ImportTally again_tally;
    FUZZ_CHECK(AllSites(exported, &again_tally) == read);
    FUZZ_CHECK(again_tally.changed_fields == 0 && again_tally.cut_sites == 0);
  }
  return 0;
}
