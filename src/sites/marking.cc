#include "sites/marking.h"

#include "ui/message_window.h"

namespace sites {

void UnmarkAll(ui::UiContext& ui, SiteState& state) {
  state.marks.Clear();
  ui::ShowNotice(ui, "All records are now unmarked");
}

}  // namespace sites
