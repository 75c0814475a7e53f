#include "sites/sort_command.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "sites/data_file.h"
#include "sites/sort_order.h"
#include "sites/table_block.h"

namespace sites {

namespace {

// About 100 KB a read: the order check streams the table through one small
// buffer that stays in the cache.
constexpr int kCheckBlockRecords = 512;

bool InOrder(std::span<const uint8_t> records) {
  for (size_t at = kRecordSize; at < records.size(); at += kRecordSize) {
    if (std::memcmp(records.data() + at - kRecordSize, records.data() + at, kRecordSize) > 0) {
      return false;
    }
  }
  return true;
}

enum class Order { kSorted, kUnsorted, kUnread };

// Whether the whole table is already in order, read a block at a time; on
// kSorted the record buffer holds the last record, as after a whole read.
// A table found out of order is read whole and sorted next, so the check
// stops at the first pair out of order: for a table that needs sorting it
// costs little more than its first block.
Order CheckOrder(SiteState& state) {
  const int count = state.record_count;
  std::vector<uint8_t> block(static_cast<size_t>(kCheckBlockRecords + 1) * kRecordSize);
  // Each block after the first starts with the last record of the one
  // before, so that the pair across the two is compared too.
  int carried = 0;
  for (int first = 1; first <= count; first += kCheckBlockRecords) {
    const int in_block = std::min(count - first + 1, kCheckBlockRecords);
    const std::span<char> dest(reinterpret_cast<char*>(block.data()) + carried * kRecordSize,
                               static_cast<size_t>(in_block) * kRecordSize);
    if (!state.data_file
             ->ReadRecords(static_cast<uint64_t>(first), static_cast<uint64_t>(in_block), dest)
             .ok()) {
      return Order::kUnread;
    }
    const auto records = std::span<const uint8_t>(block).first(
        static_cast<size_t>(carried + in_block) * kRecordSize);
    if (!InOrder(records)) return Order::kUnsorted;
    std::copy_n(records.end() - kRecordSize, kRecordSize, block.begin());
    carried = 1;
  }
  std::copy_n(block.begin(), kRecordSize, state.record_buffer.bytes.begin());
  return Order::kSorted;
}

}  // namespace

platform::Status SortDataFile(SiteState& state) {
  // A record the entry form has just appended is counted only now.
  if (platform::Status reopened = ReopenDataFile(state); !reopened.ok()) return reopened;
  if (state.record_count == 0) return {};

  // A whole table already in order would be written back byte for byte;
  // leaving the file alone gives the same table without the risk of a write.
  // A damaged tail (a part record) is written back whole, so it is sorted.
  const bool whole =
      state.data_file->Length() == static_cast<uint64_t>(state.record_count) * kRecordSize;
  if (whole && CheckOrder(state) == Order::kSorted) return {};

  std::vector<uint8_t> table;
  if (platform::Status read = ReadTable(state, table); !read.ok()) return read;
  state.record_buffer = RecordAt(table, state.record_count);
  SortRecordBlock(table);
  return RewriteTable(state, table);
}

}  // namespace sites
