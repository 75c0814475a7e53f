#include "app/unmark_all.h"

#include "ui/message_window.h"

namespace app {

void UnmarkAll(ui::UiContext& ui, sites::SiteState& state) {
  state.marks.Clear();
  ui::ShowNotice(ui, "All records are now unmarked");
}

}  // namespace app
