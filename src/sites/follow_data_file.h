// Other programs may replace the data file while this one runs: a sync tool,
// a version-control checkout, an editor that saves by renaming a new file
// over the name. Every operation that reads the whole table or changes it
// first follows the data file (the screens through view::FollowWithNotices), so
// that it works on the table the name now stands for and never writes the
// table it holds over one it has not read.
#pragma once

#include "platform/status.h"
#include "sites/site_state.h"

namespace sites {

enum class TableState {
  kCurrent,   // the held table is the data file as it stands (or the system
              // could not tell, and the write's own check will): go on
  kTakenUp,   // another program's table was taken up in place of the held one
  kUnusable,  // the data file could not be checked or taken up: the
              // operation must not go ahead
};

struct FollowResult {
  TableState table = TableState::kCurrent;
  platform::Status error;  // why, when the table is kUnusable
};

// When the data file was replaced or changed behind the lock: the new file is
// opened and locked in place of the held one, the marks are cleared (they
// were marks on the old table), the list-line table is built anew and the
// site count is shown again. A data file removed by another program, or a new
// one that cannot be opened or locked, makes the table kUnusable and the held
// table stays. Whole-table operations then go on with the new table; an
// operation on a site the user chose on the screen stops, since that site may
// now be another one or none, and the user chooses again.
FollowResult FollowDataFile(SiteState& state);

}  // namespace sites
