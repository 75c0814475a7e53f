#include "sites/sort_command.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/secure_memory.h"
#include "sites/data_file.h"
#include "sites/long_layout/long_sort_order.h"
#include "sites/site_table.h"
#include "sites/sort_order.h"
#include "sites/table_block.h"

namespace sites {

namespace {

bool InOrder(std::span<const uint8_t> records) {
  for (size_t at = kRecordSize; at < records.size(); at += kRecordSize) {
    if (std::memcmp(records.data() + at - kRecordSize, records.data() + at, kRecordSize) > 0) {
      return false;
    }
  }
  return true;
}

// Whether the whole table is already in order, read a block at a time; when
// it is, the record buffer holds the last record, as after a whole read. The
// check stops at the first pair out of order, or at a failed read, which the
// whole read that follows reports: for a table that needs sorting it costs
// little more than its first block.
bool TableInOrder(SiteState& state) {
  // The last record of the block before, held in the site memory.
  SiteBytes last(kRecordSize, &state.site_memory);
  bool in_order = true;
  bool first_block = true;
  const platform::Status read =
      ForEachTableBlock(state, state.record_count, [&](int, std::span<const uint8_t> records) {
        // The pair across two blocks is compared too.
        in_order = (first_block || std::memcmp(last.data(), records.data(), kRecordSize) <= 0) &&
                   InOrder(records);
        first_block = false;
        std::copy_n(records.end() - kRecordSize, kRecordSize, last.begin());
        return in_order;
      });
  if (!read.ok() || !in_order) return false;
  state.record_buffer = RecordAt(last, 1);
  return true;
}

// The table read whole, sorted and written back, in memory made ready when
// the file was opened; that memory is free again on return.
platform::Status SortWholeTable(SiteState& state) {
  std::pmr::memory_resource* memory = state.site_memory.TableMemory();
  SiteBytes table(memory);
  if (platform::Status read = ReadTable(state, table); !read.ok()) return read;
  state.record_buffer = RecordAt(table, state.record_count);
  SortRecordBlock(table, memory);
  return RewriteTable(state, table);
}

}  // namespace

namespace {

// A long-field table in its own order (long_sort_order.h), rewritten only
// when that moves a site.
platform::Status SortLongFile(SiteState& state) {
  const std::vector<uint32_t> order = LongSortOrder(state.long_table, &state.site_memory);
  if (std::is_sorted(order.begin(), order.end())) return {};
  // The new bytes in one pass from the old ones, in the new order.
  HeldLongTable sorted(&state.site_memory);
  state.long_table.CopyInto(order, state.long_table.Tombstones(), sorted);
  return RewriteLongTable(state, sorted);
}

}  // namespace

platform::Status SortDataFile(SiteState& state) {
  // A record the entry form has just appended is counted only now.
  if (platform::Status reopened = ReopenDataFile(state); !reopened.ok()) return reopened;
  if (state.record_count == 0) return {};
  if (state.layout == Layout::kLong) return SortLongFile(state);

  // A whole table already in order would be written back byte for byte;
  // leaving the file alone gives the same table without the risk of a write.
  // A damaged tail (a part record) is written back whole, so it is sorted.
  const bool whole =
      state.data_file->Length() == static_cast<uint64_t>(state.record_count) * kRecordSize;
  if (whole && TableInOrder(state)) return {};

  platform::Status sorted = SortWholeTable(state);
  // Room for the next sort of a table that has grown past it.
  PrepareSortMemory(state);
  return sorted;
}

}  // namespace sites
