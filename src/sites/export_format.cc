#include "sites/export_format.h"

namespace sites {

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

}  // namespace sites
