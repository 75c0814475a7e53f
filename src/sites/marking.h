// Unmark all, the main-menu command: clears every mark and says so.
#pragma once

#include "sites/site_state.h"
#include "ui/ui_context.h"

namespace sites {

void UnmarkAll(ui::UiContext& ui, SiteState& state);

}  // namespace sites
