/*
 * Turns the outcome of following the data file into a window where needed, then returns the table
 * state so the caller can decide whether to go on.
 */
#include "view/replaced_file_notices.h"

#include "ui/message_window.h"

namespace view {

sites::TableState FollowWithNotices(ui::UiContext& ui, sites::SiteState& state) {
  const sites::FollowResult result = sites::FollowDataFile(state);
  switch (result.table) {
    case sites::TableState::kCurrent: break;
    case sites::TableState::kUnusable: ui::ShowError(ui, result.error.message()); break;
    case sites::TableState::kTakenUp:
      ui::ShowNotice(ui, "Another program changed the data file");
      break;
  }
  return result.table;
}

}  // namespace view
