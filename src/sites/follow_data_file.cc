#include "sites/follow_data_file.h"

#include "sites/data_file.h"
#include "ui/message_window.h"

namespace sites {

TableState FollowDataFile(ui::UiContext& ui, SiteState& state) {
  bool replaced = false;
  const platform::Status checked = CheckDataFile(state, &replaced);
  if (!checked.ok()) {
    // A check the system could not make tells nothing: reading goes on, and
    // no change is written before the write's own check succeeds.
    if (checked.kind() != platform::ErrorKind::kReplaced) return TableState::kCurrent;
    ui::ShowError(ui, checked.message());
    return TableState::kUnusable;
  }
  if (!replaced) return TableState::kCurrent;
  if (platform::Status taken = TakeUpDataFile(state); !taken.ok()) {
    ui::ShowError(ui, taken.message());
    return TableState::kUnusable;
  }
  state.marks.Clear();
  state.RebuildListLines();
  state.ShowSiteCount();
  ui::ShowNotice(ui, "Another program changed the data file");
  return TableState::kTakenUp;
}

}  // namespace sites
