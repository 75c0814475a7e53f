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
    if (n < 1 || static_cast<size_t>(n) > state.long_table.sites.size()) return false;
    *site = SiteFromLong(state.long_table.sites[static_cast<size_t>(n) - 1]);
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
  std::vector<LongSite>& sites = state.long_table.sites;
  const bool adding = static_cast<size_t>(n) == sites.size() + 1;
  if (n < 1 || (!adding && static_cast<size_t>(n) > sites.size())) {
    return platform::Status::FromErrno(EINVAL, state.data_file_name);
  }
  if (adding && sites.size() >= kMaxLongSites) {
    return platform::Status::Failure(platform::ErrorKind::kSystem, EFBIG,
                                     "The table holds 32,767 sites already");
  }
  LongSite saved = LongFromSite(site);
  const LongTime now = NowForSites();
  if (adding || saved.id == SiteId{}) {
    if (platform::Status stamped = StampNewLongSite(saved, now); !stamped.ok()) return stamped;
  }
  saved.changed = now;
  // Changed in place, and put back should the file not take it: a copy of
  // the whole table for each saved site would cost more than its writing.
  const size_t at = static_cast<size_t>(n) - 1;
  if (adding) {
    sites.push_back(std::move(saved));
    return RewriteHeldLongTable(state, [&state] {
      WipeLongSite(state.long_table.sites.back());
      state.long_table.sites.pop_back();
    });
  }
  LongSite previous = std::move(sites[at]);
  sites[at] = std::move(saved);
  platform::Status rewritten = RewriteHeldLongTable(state, [&state, &previous, at] {
    WipeLongSite(state.long_table.sites[at]);
    state.long_table.sites[at] = std::move(previous);
  });
  WipeLongSite(previous);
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
    const size_t last =
        std::min(static_cast<size_t>(std::max(count, 0)), state.long_table.sites.size());
    for (size_t i = 0; i < last; ++i) {
      if (!each(static_cast<int>(i) + 1, SiteFromLong(state.long_table.sites[i]))) break;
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
  const uint64_t size = LongTableSize(state.long_table);
  const auto write = [&state, size](platform::OutputSink& sink) {
    SiteBytes bytes(&state.site_memory);
    bytes.resize(size);
    SerializeLongTableInto(state.long_table, reinterpret_cast<char*>(bytes.data()));
    const bool written = WriteBlock(sink, bytes);
    platform::WipeMemory(bytes.data(), bytes.size());
    return written;
  };
  platform::Status rewritten = RewriteDataFile(state, write, size);
  const bool in_place = rewritten.ok() || rewritten.kind() == platform::ErrorKind::kNotDurable;
  if (!in_place && state.data_file->is_open() && state.layout == Layout::kLong) {
    undo();
    platform::IgnoreError(ReopenDataFile(state), "the count of the old table, which stays");
  }
  return rewritten;
}

platform::Status RewriteLongTable(SiteState& state, LongTable table) {
  // The new table stands in the state while it is written, so that the
  // recount after the rename counts it; a failure puts the old one back.
  std::swap(state.long_table, table);
  platform::Status rewritten =
      RewriteHeldLongTable(state, [&state, &table] { std::swap(state.long_table, table); });
  for (LongSite& site : table.sites) WipeLongSite(site);
  return rewritten;
}

void WipeLongSite(LongSite& site) {
  for (std::string& text : site.fields) platform::WipeString(text);
}

}  // namespace sites
