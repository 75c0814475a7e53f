// The main menu (menu 1, `mainmenu`): shown centred for the whole run. Its
// callback opens the window menu for a click on the frame's box and ends the
// program for Exit; every code goes on to the command loop unchanged.
#pragma once

#include "toolkit/controls/menu.h"
#include "ui/ui_context.h"

namespace app {

tk::Menu* MainMenuInit(ui::UiContext& ui);
tk::EventCode MainMenuCallback(ui::UiContext& ui, tk::Window& window, tk::EventCode code);

}  // namespace app
