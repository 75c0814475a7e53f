#include "sites/exchange/import.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/byte_field.h"
#include "platform/output_file.h"
#include "platform/secure_memory.h"
#include "platform/text_files.h"
#include "settings/text_files_setting.h"
#include "sites/backup.h"
#include "sites/data_file.h"
#include "sites/long_layout/open_file_layout.h"
#include "sites/long_layout/site_ids.h"
#include "sites/site_table.h"
#include "sites/table_block.h"

namespace sites {

namespace {

// What an import keeps before it writes: the old table apart for a replace
// (an empty table has nothing to keep, and an empty copy would take the
// place of an earlier one that may still be wanted), the backup for an
// append. False, the result saying so, when it could not be kept.
bool KeepTableBeforeImport(SiteState& state, ImportMode mode, ImportResult& result) {
  if (mode == ImportMode::kReplace) {
    if (state.data_file->Length() > 0) result.backup = KeepRecoveryCopy(state, &result.kept_copy);
  } else {
    result.backup = BackupDataFile(state);
  }
  if (result.backup.ok()) return true;
  result.outcome = ImportResult::Outcome::kNoBackup;
  result.kept_copy.clear();
  return false;
}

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

// The sites the import would add to the DOS table that it cannot keep
// whole, in file order. Reads the file (and, for the duplicates, the
// table) through once and writes nothing; the import itself reads it
// again, so that no table of the new sites is held while it writes.
platform::Status FindDosMisfits(SiteState& state, ImportFileReader& reader, bool skip_seen,
                                ImportMode mode, std::vector<ImportMisfit>* misfits) {
  NewSites sites(reader, skip_seen);
  const int kept = mode == ImportMode::kAppend ? std::max<int>(state.record_count, 0) : 0;
  if (sites.skip_seen() && kept > 0) {
    if (platform::Status read = SeeTable(state, kept, sites); !read.ok()) return read;
  }
  for (int count = kept; count < kMaxRecords; ++count) {
    std::optional<SiteRecord> next = sites.Next();
    if (!next) break;
    if (const FieldMisfits fields = reader.last_misfits(); fields.any()) {
      misfits->emplace_back(reader.LastName(*next), fields);
    }
    platform::WipeMemory(next->bytes.data(), next->bytes.size());
  }
  return {};
}

// The new table (the old one first when appending) goes in place in one
// rewrite, so a failure leaves the data file exactly as it was. The sites
// go into the work file as they are read from the text, with the old ones
// read a block at a time before them: no whole table is gathered in memory
// first, and the table is as long as what was written.
ImportResult ImportSites(SiteState& state, NewSites& sites, ImportMode mode) {
  ImportResult result;
  const int kept = mode == ImportMode::kAppend ? std::max<int>(state.record_count, 0) : 0;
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
  if (!next || (mode == ImportMode::kAppend && kept >= kMaxRecords)) {
    result.stopped_at_limit = next.has_value();
    return result;
  }
  if (!KeepTableBeforeImport(state, mode, result)) return result;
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

// A long site's six fields as one key for the duplicates: a hash, so that
// the set keeps no copy of a password.
std::string LongSiteKey(const std::array<std::string_view, kFieldCount>& fields) {
  crypto_generichash_state hash;
  crypto_generichash_init(&hash, nullptr, 0, crypto_generichash_BYTES);
  for (const std::string_view text : fields) {
    const uint64_t length = text.size();
    crypto_generichash_update(&hash, reinterpret_cast<const unsigned char*>(&length),
                              sizeof length);
    crypto_generichash_update(&hash, reinterpret_cast<const unsigned char*>(text.data()),
                              text.size());
  }
  std::string key(crypto_generichash_BYTES, '\0');
  crypto_generichash_final(&hash, reinterpret_cast<unsigned char*>(key.data()), key.size());
  return key;
}

// The replaced sites as tombstones after those the table has, the oldest
// left out where they would pass the layout's limit.
std::vector<Tombstone> BurySites(const HeldLongTable& old, LongTime now) {
  std::vector<Tombstone> tombstones = old.Tombstones();
  for (size_t i = 0; i < old.size(); ++i) tombstones.push_back({old.Site(i).id, now});
  if (tombstones.size() <= kMaxTombstones) return tombstones;
  std::stable_sort(tombstones.begin(), tombstones.end(),
                   [](const Tombstone& a, const Tombstone& b) { return a.deleted < b.deleted; });
  tombstones.erase(tombstones.begin(),
                   tombstones.end() - static_cast<std::ptrdiff_t>(kMaxTombstones));
  return tombstones;
}

void WipeLongFields(LongSite& site) {
  for (std::string& field : site.fields) platform::WipeString(field);
}

// The import into a long-field file: the new table is made whole in memory
// and put in place in one rewrite. The sites kept go into it as the bytes
// they are and each imported site as its bytes as soon as it is read, so
// no copy of the table is made as values. `turned_copy` is the recovery
// copy a turn into the long layout just made, which stands for the
// import's own; `text_bytes` is the import file's size, which the sites'
// bytes seldom pass by much.
ImportResult ImportLongSites(SiteState& state, ImportFileReader& reader, bool skip_seen,
                             ImportMode mode, const std::string& turned_copy, size_t text_bytes) {
  ImportResult result;
  const LongTime now = NowForSites();
  const HeldLongTable& old = state.long_table;
  const size_t kept = mode == ImportMode::kAppend ? old.size() : 0;
  std::unordered_set<std::string> seen;
  if (skip_seen) {
    for (size_t i = 0; i < kept; ++i) seen.insert(LongSiteKey(old.Site(i).fields));
  }
  const std::vector<Tombstone> tombstones =
      mode == ImportMode::kAppend ? old.Tombstones() : BurySites(old, now);
  HeldLongTable table(&state.site_memory);
  {
    std::vector<uint32_t> sites(kept);
    for (size_t i = 0; i < kept; ++i) sites[i] = static_cast<uint32_t>(i);
    old.CopyInto(sites, {}, table,
                 text_bytes + text_bytes / 4 + tombstones.size() * kLongTombstoneSize);
  }
  // Ids drawn for many sites at a time; none without random numbers.
  const bool random_numbers = platform::CryptoReady();
  std::vector<SiteId> ids(std::min<size_t>(kMaxLongSites, 1024));
  size_t next_id = ids.size();
  int imported = 0;
  int duplicates = 0;
  for (std::optional<LongSite> next; (next = reader.NextLongSite());) {
    if (skip_seen && !seen.insert(LongSiteKey(ViewOf(next->fields))).second) {
      ++duplicates;
      WipeLongFields(*next);
      continue;
    }
    if (kept + static_cast<size_t>(imported) >= kMaxLongSites) {
      result.stopped_at_limit = true;
      WipeLongFields(*next);
      break;
    }
    ++imported;
    if (random_numbers) {
      if (next_id == ids.size()) {
        DrawSiteIds(ids);
        next_id = 0;
      }
      next->id = ids[next_id++];
      next->created = next->changed = now;
      table.AppendSite(*next);
    }
    WipeLongFields(*next);
  }
  result.tally = reader.tally();
  result.tally.duplicates = duplicates;
  result.imported = imported;
  const auto give_up = [&] {
    result.imported = 0;
    return result;
  };
  if (result.imported == 0 && duplicates == 0 && !result.stopped_at_limit) {
    result.outcome = ImportResult::Outcome::kNoSites;
    return give_up();
  }
  if (result.imported == 0) return give_up();
  if (!random_numbers) {
    result.status = platform::Status::Failure(platform::ErrorKind::kSystem, EIO,
                                              "No random numbers for the sites' ids");
    return give_up();
  }
  // The turn kept the DOS file as it was before the import; a copy of the
  // long file now would take that copy's place.
  if (!turned_copy.empty()) {
    result.kept_copy = turned_copy;
  } else if (!KeepTableBeforeImport(state, mode, result)) {
    return give_up();
  }
  table.AppendTombstones(tombstones);
  result.status = RewriteLongTable(state, table);
  return result;
}

// The fields of `mask` by their short names, after `what`; nothing for none.
std::string MisfitFields(std::string_view what, uint8_t mask) {
  static constexpr std::string_view kShortNames[kFieldCount] = {"Name",     "Address",  "Type",
                                                                "Username", "Password", "Comment"};
  std::string text;
  for (size_t f = 0; f < kFieldCount; ++f) {
    if ((mask & (1u << f)) == 0) continue;
    text += text.empty() ? std::string(what) + ": " : std::string(", ");
    text += kShortNames[f];
  }
  return text;
}

}  // namespace

ImportMisfit::~ImportMisfit() { platform::WipeString(name); }

std::string DescribeImportMisfit(const FieldMisfits& misfits) {
  const std::string cut = MisfitFields("cut", misfits.cut);
  const std::string lost = MisfitFields("lost characters", misfits.lost);
  return cut.empty() || lost.empty() ? cut + lost : cut + "; " + lost;
}

ImportResult ImportTextFile(SiteState& state, const std::string& name, ImportMode mode,
                            const AskTextReading& ask, const AskAboutMisfits& ask_misfits) {
  ImportResult result;
  if (mode != ImportMode::kAppend && mode != ImportMode::kReplace) return result;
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
  const size_t text_bytes = text->size();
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
  const bool skip_seen = reader.kind() != ImportFileKind::kText;
  if (LayoutOf(state) == Layout::kLong) {
    return ImportLongSites(state, reader, skip_seen, mode, "", text_bytes);
  }

  std::vector<ImportMisfit> misfits;
  if (ask_misfits) {
    if (platform::Status read = FindDosMisfits(state, reader, skip_seen, mode, &misfits);
        !read.ok()) {
      result.status = read;
      return result;
    }
    reader.Start(reading);
  }
  if (!misfits.empty()) {
    switch (ask_misfits(misfits)) {
      case MisfitAnswer::kCancel: result.outcome = ImportResult::Outcome::kCancelled; return result;
      case MisfitAnswer::kCut: break;
      case MisfitAnswer::kTurnLong: {
        std::string turned_copy;
        const platform::Status turned = TurnOpenFileLong(state, &turned_copy);
        if (!turned.ok() && turned.kind() != platform::ErrorKind::kNotDurable) {
          result.status = turned;
          return result;
        }
        result = ImportLongSites(state, reader, skip_seen, mode, turned_copy, text_bytes);
        result.turned_long = true;
        if (result.outcome == ImportResult::Outcome::kDone && result.status.ok()) {
          result.status = turned;
        }
        return result;
      }
    }
  }
  NewSites sites(reader, skip_seen);
  return ImportSites(state, sites, mode);
}

}  // namespace sites
