#include "sites/export_format.h"

#include "platform/cp437.h"
#include "sites/csv_writer.h"
#include "sites/file_name_kind.h"

namespace sites {

namespace {

std::string_view LineEnd(const ExportForm& form) {
  return form.text == platform::TextForm::kUtf8 ? "\n" : "\r\n";
}

}  // namespace

std::string ExportLines(const SiteRecord& record) {
  std::string out;
  AppendExportLines(record, out);
  return out;
}

void AppendExportLines(const SiteRecord& record, std::string& out) {
  for (const std::string_view field : record.TrimmedFields()) {
    out += field;
    out += "\r\n";
  }
}

ExportForm ExportFormFor(std::string_view file_name, platform::TextForm text) {
  return {IsCsvName(file_name) ? ExportLayout::kCsv : ExportLayout::kSixLines, text};
}

std::string ExportHeader(const ExportForm& form, bool starts_file) {
  std::string out;
  if (form.layout == ExportLayout::kCsv && starts_file) {
    AppendCsvRow({"Title", "URL", "Username", "Password", "Notes", "Group"}, LineEnd(form), out);
  }
  return out;
}

void AppendExportSite(const SiteRecord& record, const ExportForm& form, std::string& out) {
  if (form.layout == ExportLayout::kCsv) {
    // The columns in the order the header row names them.
    constexpr Field kColumns[] = {Field::kSiteName, Field::kAddress, Field::kUsername,
                                  Field::kPassword, Field::kComment, Field::kSiteType};
    const auto fields = record.TrimmedFields();
    bool first = true;
    for (const Field field : kColumns) {
      if (!first) out += ',';
      first = false;
      AppendCsvFieldFromCp437(fields[static_cast<size_t>(field)], out);
    }
    out += LineEnd(form);
    return;
  }
  if (form.text == platform::TextForm::kDos) {
    AppendExportLines(record, out);
    return;
  }
  // Field by field gives the same text as turning the six DOS lines into
  // UTF-8 at once, without making them first: the CR LF after a field never
  // pairs up differently with the field's own bytes.
  for (const std::string_view field : record.TrimmedFields()) {
    platform::AppendInTextForm(field, form.text, out);
    out += '\n';
  }
}

}  // namespace sites
