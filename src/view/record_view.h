// The record view: one site at a time in a 22 x 80 window, paged and edited
// by single keys. The caller's record number is moved as the user pages.
#pragma once

#include <cstdint>

#include "sites/site_state.h"
#include "ui/ui_context.h"
#include "view/view_state.h"

namespace view {

inline constexpr int kViewReturn = 0;  // Enter, or the last site was deleted
inline constexpr int kViewCancel = 1;  // Esc
inline constexpr int kViewMenu = 20;   // G

// Shows record n (1 <= n <= count) and runs the key loop; returns how the
// user left. n follows every page move.
int ViewRecord(ui::UiContext& ui, sites::SiteState& state, ViewState& view, int16_t& n);

}  // namespace view
