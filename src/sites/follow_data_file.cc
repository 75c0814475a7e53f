#include "sites/follow_data_file.h"

#include "sites/data_file.h"

namespace sites {

FollowResult FollowDataFile(SiteState& state) {
  bool replaced = false;
  const platform::Status checked = CheckDataFile(state, &replaced);
  if (!checked.ok()) {
    // A check the system could not make tells nothing: reading goes on, and
    // no change is written before the write's own check succeeds.
    if (checked.kind() != platform::ErrorKind::kReplaced) return {};
    return {TableState::kUnusable, checked};
  }
  if (!replaced) return {};
  if (platform::Status taken = TakeUpDataFile(state); !taken.ok()) {
    // A file that cannot be taken up is let go, its sites with it: the
    // status line must not go on counting them.
    if (!state.data_file->is_open()) {
      state.RebuildListLines();
      state.ShowSiteCount();
    }
    return {TableState::kUnusable, taken};
  }
  ++state.take_ups;
  state.marks.Clear();
  state.RebuildListLines();
  state.ShowSiteCount();
  return {TableState::kTakenUp, {}};
}

}  // namespace sites
