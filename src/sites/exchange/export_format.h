// Writing sites as export text. The six-line layout: per site six lines, one
// per field in record order, each the field's value without trailing spaces
// and ended by CR LF; no header, no separator, no end-of-file byte;
// ImportReader reads it back. The CSV layout, for a name ending in ".csv":
// a header row "Title,URL,Username,Password,Notes,Group" (what password
// keepers and browsers import) and one row per site, in UTF-8.
//
// A long-field file's sites go out whole in UTF-8 in both layouts; six
// lines ending in CR LF then start with a UTF-8 byte order mark, so that
// the import reads them back as UTF-8 without asking.
#pragma once

#include <memory_resource>
#include <string>
#include <string_view>

#include "platform/text_form.h"
#include "sites/long_layout/long_table.h"
#include "sites/site.h"
#include "sites/site_record.h"

namespace sites {

std::string ExportLines(const SiteRecord& record);

// The same lines added to the end of out, for building a whole file.
void AppendExportLines(const SiteRecord& record, std::string& out);
void AppendExportLines(const SiteRecord& record, std::pmr::string& out);

enum class ExportLayout { kSixLines, kCsv };

// How an export is written: its layout, and the TextFiles form, which gives
// the six lines their character set and both layouts their line end (CSV is
// UTF-8 either way: CR LF as RFC 4180 has it in the DOS form, LF in UTF-8).
struct ExportForm {
  ExportLayout layout = ExportLayout::kSixLines;
  platform::TextForm text = platform::TextForm::kDos;
  // The layout of the table the sites come from.
  Layout sites = Layout::kDos;
};

// CSV for a name ending in ".csv" (any case), the six lines otherwise.
ExportForm ExportFormFor(std::string_view file_name, platform::TextForm text,
                         Layout sites = Layout::kDos);

// What goes before the first site when the export starts the file (a new or
// replaced file, or an empty one appended to): the CSV header row, after a
// UTF-8 byte order mark where its lines end in CR LF; for a long table's
// six lines ending in CR LF, the mark alone; else nothing.
std::string ExportHeader(const ExportForm& form, bool starts_file);

// One site in the export's form, added to the end of out.
// (The export itself builds its text in the site memory.)
void AppendExportSite(const SiteRecord& record, const ExportForm& form, std::string& out);
void AppendExportSite(const SiteRecord& record, const ExportForm& form, std::pmr::string& out);
// A long site, whole, in the export's form.
void AppendExportSite(const LongSiteView& site, const ExportForm& form, std::string& out);
void AppendExportSite(const LongSiteView& site, const ExportForm& form, std::pmr::string& out);

}  // namespace sites
