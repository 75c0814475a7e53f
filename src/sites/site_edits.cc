#include "sites/site_edits.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <vector>

#include "sites/data_file.h"
#include "sites/sort_order.h"
#include "sites/table_block.h"

namespace sites {

platform::Status SaveEditedSite(SiteState& state, int record) {
  // Only an existing record is overwritten; anything else would leave a gap
  // of unwritten bytes in the table.
  if (record < 1 || record > state.record_count) return {};
  // The record goes back in its place, but through a rewrite of the whole
  // table like every other change: a record written over in the file itself
  // is never flushed (a write-back failure would go unreported and a power
  // cut could lose or tear it), and a flush that fails would leave no telling
  // which version the disk holds.
  SiteBytes table(state.site_memory.TableMemory());
  if (platform::Status read = ReadTable(state, table); !read.ok()) return read;
  const size_t at = static_cast<size_t>(record - 1) * kRecordSize;
  std::copy(state.record_buffer.bytes.begin(), state.record_buffer.bytes.end(),
            table.begin() + static_cast<std::ptrdiff_t>(at));
  return RewriteTable(state, table);
}

namespace {

// In the memory made ready for a sort, room for the new site included; that
// memory is free again on return.
platform::Status AddAndSort(SiteState& state) {
  std::pmr::memory_resource* memory = state.site_memory.TableMemory();
  SiteBytes table(memory);
  table.reserve((static_cast<size_t>(state.record_count) + 1) * kRecordSize);
  if (platform::Status read = ReadTable(state, table); !read.ok()) return read;
  AppendRecord(state.record_buffer, table);
  SortRecordBlock(table, memory);
  return RewriteTable(state, table);
}

}  // namespace

// The new site is added and the table sorted in one rewrite: a failure
// leaves the old table whole, never a table with a stray half record.
platform::Status AddSite(SiteState& state) {
  if (platform::Status reopened = ReopenDataFile(state); !reopened.ok()) return reopened;
  if (state.record_count >= kMaxRecords) {
    return platform::Status::Failure(platform::ErrorKind::kSystem, EFBIG,
                                     "The table is full (32,767 sites)");
  }
  platform::Status added = AddAndSort(state);
  // Room for the next sort of a table that has grown past it.
  PrepareSortMemory(state);
  return added;
}

}  // namespace sites
