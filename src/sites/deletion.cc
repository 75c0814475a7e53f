#include "sites/deletion.h"

#include <cstring>
#include <vector>

#include "sites/backup.h"
#include "sites/table_block.h"

namespace sites {

DeletionResult DeleteRecords(SiteState& state, int r) {
  DeletionResult result;
  result.backup = BackupDataFile(state);
  if (!result.backup.ok()) return result;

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
