#include "sites/import.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "platform/byte_field.h"
#include "platform/text_files.h"
#include "sites/backup.h"
#include "sites/data_file.h"
#include "sites/import_file.h"
#include "sites/table_block.h"

namespace sites {

namespace {

// Import files are text a user chose; anything this large is not one, and
// reading it whole would only exhaust memory.
constexpr size_t kMaxImportFileBytes = size_t{256} * 1024 * 1024;

// Pieces of the new table handed to the work file: large enough that the
// writes cost nothing, small enough to stay in the cache.
constexpr size_t kChunkBytes = 64 * 1024;

// The new table (the old one first when appending) goes in place in one
// rewrite, so a failure leaves the data file exactly as it was. The sites
// go into the work file as they are read from the text, with the old ones
// read a block at a time before them: no whole table is gathered in memory
// first, and the table is as long as what was written.
ImportResult ImportSites(SiteState& state, ImportFileReader& reader, int mode) {
  ImportResult result;
  const int kept = mode == kImportAppend ? std::max<int>(state.record_count, 0) : 0;
  std::optional<SiteRecord> next = reader.NextSite();
  // Appending nothing leaves the table as it is; no need to write it again.
  if (mode == kImportAppend && (!next || kept >= kMaxRecords)) {
    result.stopped_at_limit = next.has_value();
    result.tally = reader.tally();
    return result;
  }
  platform::Status read;  // a failed read of the old table
  const auto write = [&](platform::OutputSink& sink) {
    std::string chunk;
    chunk.reserve(2 * kChunkBytes);
    const auto hand_on = [&](bool always) {
      if (!always && chunk.size() < kChunkBytes) return true;
      if (!sink.Write(chunk).ok()) return false;
      chunk.clear();
      return true;
    };
    bool handed = true;
    read = ForEachTableBlock(state, kept, [&](int, std::span<const uint8_t> records) {
      chunk.append(platform::BytesAsText(records));
      return handed = hand_on(false);
    });
    if (!read.ok() || !handed) return false;
    for (int count = kept; next; next = reader.NextSite()) {
      if (count >= kMaxRecords) {
        result.stopped_at_limit = true;
        break;
      }
      state.record_buffer = *next;
      chunk.append(platform::BytesAsText(next->bytes));
      ++result.imported;
      ++count;
      if (!hand_on(false)) return false;
    }
    return hand_on(true);
  };
  result.status = RewriteDataFile(state, write, platform::kLengthAsWritten);
  if (!read.ok()) result.status = read;
  result.tally = reader.tally();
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
  return ImportSites(state, reader, mode);
}

}  // namespace sites
