#include "sites/export_format.h"

#include "platform/cp437.h"
#include "sites/csv_writer.h"
#include "sites/file_name_kind.h"

namespace sites {

namespace {

std::string_view LineEnd(const ExportForm& form) {
  return form.text == platform::TextForm::kUtf8 ? "\n" : "\r\n";
}

std::string Utf8Field(const SiteRecord& record, Field field) {
  return platform::Cp437ToUtf8(TrimTrailingSpaces(record.FieldView(field)));
}

}  // namespace

std::string ExportLines(const SiteRecord& record) {
  std::string out;
  AppendExportLines(record, out);
  return out;
}

void AppendExportLines(const SiteRecord& record, std::string& out) {
  for (Field field : kAllFields) {
    out += TrimTrailingSpaces(record.FieldView(field));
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
    AppendCsvRow({Utf8Field(record, Field::kSiteName), Utf8Field(record, Field::kAddress),
                  Utf8Field(record, Field::kUsername), Utf8Field(record, Field::kPassword),
                  Utf8Field(record, Field::kComment), Utf8Field(record, Field::kSiteType)},
                 LineEnd(form), out);
    return;
  }
  if (form.text == platform::TextForm::kDos) {
    AppendExportLines(record, out);
    return;
  }
  platform::AppendInTextForm(ExportLines(record), form.text, out);
}

}  // namespace sites
