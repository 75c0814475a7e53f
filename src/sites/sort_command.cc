#include "sites/sort_command.h"

#include <cstring>
#include <vector>

#include "sites/data_file.h"
#include "sites/sort_order.h"
#include "sites/table_block.h"

namespace sites {

namespace {

bool InOrder(const std::vector<uint8_t>& table) {
  for (size_t at = kRecordSize; at < table.size(); at += kRecordSize) {
    if (std::memcmp(table.data() + at - kRecordSize, table.data() + at, kRecordSize) > 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

platform::Status SortDataFile(SiteState& state) {
  // A record the entry form has just appended is counted only now.
  if (platform::Status reopened = ReopenDataFile(state); !reopened.ok()) return reopened;
  if (state.record_count == 0) return {};

  std::vector<uint8_t> table;
  if (platform::Status read = ReadTable(state, table); !read.ok()) return read;
  state.record_buffer = RecordAt(table, state.record_count);

  // A whole table already in order would be written back byte for byte;
  // leaving the file alone gives the same table without the risk of a write.
  if (state.data_file->Length() == table.size() && InOrder(table)) return {};
  SortRecordBlock(table);
  return RewriteTable(state, table);
}

}  // namespace sites
