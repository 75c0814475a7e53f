// The main menu's Sort: sorts the data file (sites::SortDataFile), then says
// "Sort Complete!", or shows the "Error" window.
#pragma once

#include "sites/site_state.h"
#include "ui/ui_context.h"

namespace app {

void RunSortCommand(ui::UiContext& ui, sites::SiteState& state);

}  // namespace app
