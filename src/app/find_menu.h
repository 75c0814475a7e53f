// The find menu (menu 2, `findmenu`): which field to search. Picking a field
// asks for the search string and, when one was given, runs the search; the
// menu then closes, as it does for Close and Esc.
#pragma once

#include "app/program.h"
#include "toolkit/controls/menu.h"

namespace app {

// Opens the menu, or brings the one still open to the front (shown again
// when it was minimised).
tk::Menu* OpenFindMenu(Program& program);
tk::EventCode FindMenuCallback(Program& program, tk::Window& window, tk::EventCode code);

}  // namespace app
