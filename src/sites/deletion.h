// Deleting sites: the rewrite of the data file without the deleted records
// (backup first; work file renamed over the data file).
#pragma once

#include "platform/status.h"
#include "sites/site_state.h"

namespace sites {

struct DeletionResult {
  platform::Status backup;  // not ok: no backup could be made and nothing was deleted
  platform::Status rewrite;
};

// Deletes record r (r >= 1) and every marked record, or only the marked
// records (r = 0). Backs the data file up first (a failed backup stops it),
// rewrites it atomically and reopens it; clears the marks when r = 0 and the
// rewrite succeeded. On a failure the data file keeps every record and the
// marks stay. A long-field file keeps a tombstone (the site's id and the
// time of the deletion) for each deleted site, so that a merge with another
// copy of the table does not bring it back; of more than 65,535 the oldest
// go.
DeletionResult DeleteRecords(SiteState& state, int r);

}  // namespace sites
