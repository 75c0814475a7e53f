#include "sites/site_table.h"

#include <sodium.h>

#include <cerrno>
#include <chrono>
#include <span>
#include <utility>

#include "platform/secure_memory.h"
#include "sites/data_file.h"
#include "sites/table_block.h"

namespace sites {

LongTime NowForSites() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool ReadSite(SiteState& state, int n, Site* site) {
  if (state.layout == Layout::kLong) {
    if (n < 1 || static_cast<size_t>(n) > state.long_table.size()) return false;
    AssignLongSite(state.long_table.Site(static_cast<size_t>(n) - 1), *site);
    return true;
  }
  SiteRecord record;
  if (!ReadRecordInto(state, n, record)) return false;
  *site = SiteFromRecord(record);
  return true;
}

Site SiteAt(SiteState& state, int n) {
  Site site(state.layout);
  ReadSite(state, n, &site);
  return site;
}

platform::Status StampNewLongSite(LongSite& site, LongTime now) {
  if (!platform::CryptoReady()) {
    return platform::Status::Failure(platform::ErrorKind::kSystem, EIO,
                                     "No random numbers for the site's id");
  }
  randombytes_buf(site.id.data(), site.id.size());
  site.created = now;
  site.changed = now;
  return {};
}

namespace {

platform::Status WriteLongSite(SiteState& state, int n, const Site& site) {
  HeldLongTable& table = state.long_table;
  const bool adding = static_cast<size_t>(n) == table.size() + 1;
  if (n < 1 || (!adding && static_cast<size_t>(n) > table.size())) {
    return platform::Status::FromErrno(EINVAL, state.data_file_name);
  }
  if (adding && table.size() >= kMaxLongSites) {
    return platform::Status::Failure(platform::ErrorKind::kSystem, EFBIG,
                                     "The table holds 32,767 sites already");
  }
  LongSite saved = LongFromSite(site);
  const LongTime now = NowForSites();
  if (adding || saved.id == SiteId{}) {
    if (platform::Status stamped = StampNewLongSite(saved, now); !stamped.ok()) {
      WipeLongSite(saved);
      return stamped;
    }
  }
  saved.changed = now;
  // Changed in place, and put back should the file not take it: a copy of
  // the whole table for each saved site would cost more than its writing.
  const size_t at = static_cast<size_t>(n) - 1;
  if (adding) {
    table.AppendSite(saved);
    WipeLongSite(saved);
    return RewriteHeldLongTable(state, [&table] { table.RemoveLastSite(); });
  }
  HeldLongTable::Bytes previous(&state.site_memory);
  table.ReplaceSite(at, saved, &previous);
  WipeLongSite(saved);
  platform::Status rewritten = RewriteHeldLongTable(
      state, [&table, &previous, at] { table.ReplaceSiteBytes(at, previous); });
  platform::WipeMemory(previous.data(), previous.size());
  return rewritten;
}

}  // namespace

platform::Status WriteSite(SiteState& state, int n, const Site& site) {
  if (state.layout == Layout::kLong) return WriteLongSite(state, n, site);
  state.record_buffer = RecordFromSite(site);
  return WriteRecord(state, n);
}

platform::Status ForEachSite(SiteState& state, int count,
                             const std::function<bool(int n, const Site& site)>& each) {
  if (state.layout == Layout::kLong) {
    const size_t last = std::min(static_cast<size_t>(std::max(count, 0)), state.long_table.size());
    // One site value for all: its strings keep their memory from site to site.
    Site site(Layout::kLong);
    for (size_t i = 0; i < last; ++i) {
      AssignLongSite(state.long_table.Site(i), site);
      if (!each(static_cast<int>(i) + 1, site)) break;
    }
    return {};
  }
  return ForEachTableBlock(state, count, [&](int first, std::span<const uint8_t> records) {
    const int in_block = RecordsIn(records);
    for (int i = 0; i < in_block; ++i) {
      if (!each(first + i, SiteFromRecord(RecordAt(records, i + 1)))) return false;
    }
    return true;
  });
}

platform::Status RewriteHeldLongTable(SiteState& state, const std::function<void()>& undo) {
  // The table in memory is the file's bytes: written as they stand.
  if (state.long_table.bytes().empty()) state.long_table.Assign(LongTable());
  const std::span<const uint8_t> bytes = state.long_table.bytes();
  const uint64_t size = bytes.size();
  const auto write = [bytes](platform::OutputSink& sink) { return WriteBlock(sink, bytes); };
  platform::Status rewritten = RewriteDataFile(state, write, size);
  const bool in_place = rewritten.ok() || rewritten.kind() == platform::ErrorKind::kNotDurable;
  if (!in_place && state.data_file->is_open() && state.layout == Layout::kLong) {
    undo();
    platform::IgnoreError(ReopenDataFile(state), "the count of the old table, which stays");
  }
  return rewritten;
}

platform::Status RewriteLongTable(SiteState& state, LongTable table) {
  HeldLongTable held(&state.site_memory);
  held.Assign(table);
  for (LongSite& site : table.sites) WipeLongSite(site);
  return RewriteLongTable(state, held);
}

platform::Status RewriteLongTable(SiteState& state, HeldLongTable& table) {
  // The new table stands in the state while it is written, so that the
  // recount after the rename counts it; a failure puts the old one back.
  // `table` is left holding the old one (wiped when it goes).
  state.long_table.swap(table);
  return RewriteHeldLongTable(state, [&state, &table] { state.long_table.swap(table); });
}

void WipeLongSite(LongSite& site) {
  for (std::string& text : site.fields) platform::WipeString(text);
}

}  // namespace sites
