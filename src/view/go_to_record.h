// Go to record: the form `jumpform` asks for a number and the record view
// opens on it, or a notice says that no such record exists.
#pragma once

#include "sites/site_state.h"
#include "ui/ui_context.h"
#include "view/view_state.h"

namespace view {

void GoToRecord(ui::UiContext& ui, sites::SiteState& state, ViewState& view);

}  // namespace view
