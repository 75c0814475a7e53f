// Unmark all, the main-menu command: clears every mark and says so.
#pragma once

#include "sites/site_state.h"
#include "ui/ui_context.h"

namespace app {

void UnmarkAll(ui::UiContext& ui, sites::SiteState& state);

}  // namespace app
