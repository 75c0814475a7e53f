// The main menu (menu 1, `mainmenu`): shown centred for the whole run. Its
// callback opens the window menu for a click on the frame's box and ends the
// program for Exit; every code goes on to the command loop unchanged.
#pragma once

#include "app/program.h"
#include "toolkit/controls/menu.h"

namespace app {

tk::Menu* MainMenuInit(Program& program);
tk::EventCode MainMenuCallback(Program& program, tk::Window& window, tk::EventCode code);

}  // namespace app
