// Writing sites as export text: per site six lines, one per field in record
// order, each the field's value without trailing spaces and ended by CR LF.
// No header, no separator, no end-of-file byte; ImportReader reads it back.
#pragma once

#include <string>

#include "sites/site_record.h"

namespace sites {

std::string ExportLines(const SiteRecord& record);

// The same lines added to the end of out, for building a whole file.
void AppendExportLines(const SiteRecord& record, std::string& out);

}  // namespace sites
