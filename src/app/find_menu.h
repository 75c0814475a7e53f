// The find menu (menu 2, `findmenu`): which field to search. Picking a field
// asks for the search string and, when one was given, runs the search; the
// menu then closes, as it does for Close and Esc.
#pragma once

#include "sites/site_state.h"
#include "toolkit/controls/menu.h"
#include "ui/ui_context.h"
#include "view/view_state.h"

namespace app {

// Opens the menu, or brings the one still open to the front (shown again
// when it was minimised).
tk::Menu* OpenFindMenu(ui::UiContext& ui, sites::SiteState& state, view::ViewState& view_state);
tk::EventCode FindMenuCallback(ui::UiContext& ui, sites::SiteState& state,
                               view::ViewState& view_state, tk::Window& window, tk::EventCode code);

}  // namespace app
