#include "sites/deletion.h"

#include <vector>

#include "sites/backup.h"
#include "sites/table_block.h"

namespace sites {

platform::Status DeleteRecords(SiteState& state, int r) {
  BackupDataFile(state);

  std::vector<uint8_t> table;
  platform::Status status = ReadTable(state, table);
  if (status.ok()) {
    std::vector<uint8_t> kept;
    kept.reserve(table.size());
    const int count = RecordsIn(table);
    for (int i = 1; i <= count; ++i) {
      if (state.marks.Entry(i) == i || i == r) continue;
      AppendRecord(RecordAt(table, i), kept);
    }
    if (count > 0) state.record_buffer = RecordAt(table, count);
    status = RewriteTable(state, kept);
  }
  // The marks named the records just deleted; after a failure they still
  // name the records that are all still there.
  if (status.ok() && r == 0) state.marks.Clear();
  return status;
}

}  // namespace sites
