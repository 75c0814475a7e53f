#include "app/main_menu.h"

#include <memory>

#include "toolkit/screen/events.h"
#include "ui/commands.h"
#include "ui/resources.h"

namespace app {

tk::Menu* MainMenuInit(Program& program) {
  tk::Menu* menu = program.toolkit.Open(
      std::make_unique<tk::Menu>(ui::LoadMenuSpec(program.ui, ui::kMenuMain, "mainmenu")));
  menu->SetCallback([&program](tk::Window& w, const tk::Event& event) {
    return MainMenuCallback(program, w, event.code);
  });
  menu->Centre();
  return menu;
}

tk::EventCode MainMenuCallback(Program& program, tk::Window& window, tk::EventCode code) {
  if (code == tk::kEvWindowMenu)
    tk::RunWindowMenu(program.toolkit, window, program.ui.popup_colours);
  if (code == ui::kCmdExit) throw ExitRequested{};
  return code;
}

}  // namespace app
