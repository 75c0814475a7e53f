#include "sites/import.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/text_files.h"
#include "sites/backup.h"
#include "sites/import_file.h"
#include "sites/table_block.h"

namespace sites {

namespace {

// Import files are text a user chose; anything this large is not one, and
// reading it whole would only exhaust memory.
constexpr size_t kMaxImportFileBytes = size_t{256} * 1024 * 1024;

// The new table (the old one first when appending) goes in place in one
// rewrite, so a failure leaves the data file exactly as it was.
ImportResult ImportSites(SiteState& state, ImportFileReader& reader, size_t file_size,
                         int mode) {
  ImportResult result;
  // Room for the old sites and those a file of this size usually holds (six
  // lines of well over 64 bytes in all), taken before the old table is read
  // into it: the table is not copied again and again as it grows, nor once
  // more, with the old one still held, at the start.
  const size_t kept =
      mode == kImportAppend ? static_cast<size_t>(std::max<int16_t>(state.record_count, 0)) : 0;
  const size_t likely_sites = std::min<size_t>(kMaxRecords, kept + file_size / 64 + 1);
  std::vector<uint8_t> table;
  table.reserve(likely_sites * kRecordSize);
  if (mode == kImportAppend) {
    result.status = ReadTable(state, table);
    if (!result.status.ok()) return result;
  }
  while (std::optional<SiteRecord> site = reader.NextSite()) {
    if (RecordsIn(table) >= kMaxRecords) {
      result.stopped_at_limit = true;
      break;
    }
    state.record_buffer = *site;
    AppendRecord(*site, table);
    ++result.imported;
  }
  result.tally = reader.tally();
  // Appending nothing leaves the table as it is; no need to write it again.
  if (mode == kImportAppend && result.imported == 0) return result;
  result.status = RewriteTable(state, table);
  return result;
}

}  // namespace

ImportResult ImportTextFile(SiteState& state, const std::string& name, int mode) {
  ImportResult result;
  if (mode != kImportAppend && mode != kImportReplace) return result;
  result.backup = BackupDataFile(state);
  if (!result.backup.ok()) {
    result.outcome = ImportResult::Outcome::kNoBackup;
    return result;
  }
  const std::optional<std::string> text = platform::ReadWholeFile(name, kMaxImportFileBytes);
  if (!text) {
    result.outcome = ImportResult::Outcome::kUnreadable;
    return result;
  }
  ImportFileReader reader(name, *text);
  if (!reader.refusal().empty()) {
    result.outcome = ImportResult::Outcome::kRefused;
    result.refusal = reader.refusal();
    return result;
  }
  return ImportSites(state, reader, text->size(), mode);
}

}  // namespace sites
