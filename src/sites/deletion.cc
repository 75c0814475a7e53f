#include "sites/deletion.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "sites/backup.h"
#include "sites/site_table.h"
#include "sites/table_block.h"

namespace sites {

namespace {

// The long table without the deleted sites, a tombstone (id, now) for each in
// their place among the tombstones: the newest 65,535 are kept.
platform::Status DeleteLongSites(SiteState& state, int r) {
  const HeldLongTable& held = state.long_table;
  std::vector<Tombstone> tombstones = held.Tombstones();
  const LongTime now = NowForSites();
  std::vector<uint32_t> kept;
  kept.reserve(held.size());
  for (size_t i = 0; i < held.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    if (state.marks.Entry(n) == n || n == r) {
      tombstones.push_back({held.Site(i).id, now});
    } else {
      kept.push_back(static_cast<uint32_t>(i));
    }
  }
  if (tombstones.size() > kMaxTombstones) {
    // Oldest first; those of one time keep their order, so the cut is the
    // same on every machine that holds the same table.
    std::stable_sort(tombstones.begin(), tombstones.end(),
                     [](const Tombstone& a, const Tombstone& b) { return a.deleted < b.deleted; });
    tombstones.erase(tombstones.begin(),
                     tombstones.end() - static_cast<std::ptrdiff_t>(kMaxTombstones));
  }
  // The kept sites' bytes copied once into the new table.
  HeldLongTable table(&state.site_memory);
  held.CopyInto(kept, tombstones, table);
  return RewriteLongTable(state, table);
}

}  // namespace

DeletionResult DeleteRecords(SiteState& state, int r) {
  DeletionResult result;
  result.backup = BackupDataFile(state);
  if (!result.backup.ok()) return result;
  if (state.layout == Layout::kLong) {
    result.rewrite = DeleteLongSites(state, r);
    if (result.rewrite.ok() && r == 0) state.marks.Clear();
    return result;
  }

  SiteBytes table(state.site_memory.TableMemory());
  platform::Status status = ReadTable(state, table);
  if (status.ok()) {
    const int count = RecordsIn(table);
    if (count > 0) state.record_buffer = RecordAt(table, count);
    // The kept records close up within the table itself: a second table
    // would double the memory the deletion needs.
    size_t kept = 0;
    for (int i = 1; i <= count; ++i) {
      if (state.marks.Entry(i) == i || i == r) continue;
      const size_t from = static_cast<size_t>(i - 1) * kRecordSize;
      if (kept != from) std::memmove(table.data() + kept, table.data() + from, kRecordSize);
      kept += kRecordSize;
    }
    table.resize(kept);
    status = RewriteTable(state, table);
  }
  // The marks named the records just deleted; after a failure they still
  // name the records that are all still there.
  if (status.ok() && r == 0) state.marks.Clear();
  result.rewrite = status;
  return result;
}

}  // namespace sites
