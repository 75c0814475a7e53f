#include "sites/import.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>

#include "platform/byte_field.h"
#include "platform/output_file.h"
#include "platform/text_files.h"
#include "settings/text_files_setting.h"
#include "sites/backup.h"
#include "sites/data_file.h"
#include "sites/table_block.h"

namespace sites {

namespace {

// Import files are text a user chose; anything this large is not one, and
// reading it whole would only exhaust memory.
constexpr size_t kMaxImportFileBytes = size_t{256} * 1024 * 1024;

// Pieces of the new table handed to the work file: large enough that the
// writes cost nothing, small enough to stay in the cache.
constexpr size_t kChunkBytes = 64 * 1024;

// The sites of the file, less those already seen where the format calls for
// it: a CSV or bookmarks file exported again holds the sites imported from
// it before. The six-line form is the table's own and keeps every site.
class NewSites {
 public:
  NewSites(ImportFileReader& reader, bool skip_seen) : reader_(reader), skip_seen_(skip_seen) {}

  bool skip_seen() const { return skip_seen_; }
  void See(std::string_view record) { seen_.emplace(record); }

  std::optional<SiteRecord> Next() {
    for (;;) {
      std::optional<SiteRecord> site = reader_.NextSite();
      if (!site || !skip_seen_ || seen_.emplace(platform::BytesAsText(site->bytes)).second) {
        return site;
      }
      ++duplicates_;
    }
  }

  ImportTally tally() const {
    ImportTally tally = reader_.tally();
    tally.duplicates = duplicates_;
    return tally;
  }

 private:
  ImportFileReader& reader_;
  bool skip_seen_;
  std::unordered_set<std::string> seen_;
  int duplicates_ = 0;
};

// The table's sites into the set, for an append that skips them.
platform::Status SeeTable(SiteState& state, int count, NewSites& sites) {
  return ForEachTableBlock(state, count, [&](int, std::span<const uint8_t> records) {
    for (size_t at = 0; at + kRecordSize <= records.size(); at += kRecordSize) {
      sites.See(platform::BytesAsText(records.subspan(at, kRecordSize)));
    }
    return true;
  });
}

// The new table (the old one first when appending) goes in place in one
// rewrite, so a failure leaves the data file exactly as it was. The sites
// go into the work file as they are read from the text, with the old ones
// read a block at a time before them: no whole table is gathered in memory
// first, and the table is as long as what was written.
ImportResult ImportSites(SiteState& state, NewSites& sites, int mode) {
  ImportResult result;
  const int kept = mode == kImportAppend ? std::max<int>(state.record_count, 0) : 0;
  if (sites.skip_seen() && kept > 0) {
    if (platform::Status read = SeeTable(state, kept, sites); !read.ok()) {
      result.status = read;
      return result;
    }
  }
  std::optional<SiteRecord> next = sites.Next();
  result.tally = sites.tally();
  if (!next && result.tally.duplicates == 0) {
    result.outcome = ImportResult::Outcome::kNoSites;
    return result;
  }
  // Appending nothing leaves the table as it is; no need to write it again.
  if (!next || (mode == kImportAppend && kept >= kMaxRecords)) {
    result.stopped_at_limit = next.has_value();
    return result;
  }
  if (mode == kImportReplace) {
    // An empty table has nothing to keep, and an empty copy would take the
    // place of an earlier one that may still be wanted.
    if (state.data_file->Length() > 0) result.backup = KeepRecoveryCopy(state, &result.kept_copy);
  } else {
    result.backup = BackupDataFile(state);
  }
  if (!result.backup.ok()) {
    result.outcome = ImportResult::Outcome::kNoBackup;
    result.kept_copy.clear();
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
    for (int count = kept; next; next = sites.Next()) {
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
  result.tally = sites.tally();
  return result;
}

}  // namespace

ImportResult ImportTextFile(SiteState& state, const std::string& name, int mode,
                            const AskTextReading& ask) {
  ImportResult result;
  if (mode != kImportAppend && mode != kImportReplace) return result;
  // Read from the data file itself, a replacing import would put the
  // table's bytes, taken as text, in the table's place.
  if (platform::Status s = platform::CheckNotTheDataFile(name, state.data_file.get()); !s.ok()) {
    result.outcome = ImportResult::Outcome::kRefused;
    result.refusal = {s.message()};
    return result;
  }
  std::optional<std::string> text = platform::ReadWholeFile(name, kMaxImportFileBytes);
  if (!text) {
    result.outcome = ImportResult::Outcome::kUnreadable;
    return result;
  }
  const bool utf8_setting =
      settings::TextFilesForm(state.settings_files) == platform::TextForm::kUtf8;
  ImportFileReader reader(name, std::move(*text), utf8_setting);
  if (!reader.is_text()) {
    result.outcome = ImportResult::Outcome::kNotText;
    return result;
  }
  TextReading reading = TextReading::kDos;
  if (reader.open_reading()) {
    const std::optional<TextReading> answer = ask ? ask() : std::nullopt;
    if (!answer) {
      result.outcome = ImportResult::Outcome::kCancelled;
      return result;
    }
    reading = *answer;
  }
  reader.Start(reading);
  if (!reader.refusal().empty()) {
    result.outcome = ImportResult::Outcome::kRefused;
    result.refusal = reader.refusal();
    return result;
  }
  NewSites sites(reader, reader.kind() != ImportFileKind::kText);
  return ImportSites(state, sites, mode);
}

}  // namespace sites
