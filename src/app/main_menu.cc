#include "app/main_menu.h"

#include <memory>

#include "app/program.h"
#include "toolkit/screen/events.h"
#include "ui/commands.h"
#include "ui/resources.h"

namespace app {

tk::Menu* MainMenuInit(ui::UiContext& ui) {
  tk::Menu* menu =
      ui.tk.Open(std::make_unique<tk::Menu>(ui::LoadMenuSpec(ui, ui::kMenuMain, "mainmenu")));
  menu->SetCallback(
      [&ui](tk::Window& w, const tk::Event& event) { return MainMenuCallback(ui, w, event.code); });
  menu->Centre();
  return menu;
}

tk::EventCode MainMenuCallback(ui::UiContext& ui, tk::Window& window, tk::EventCode code) {
  if (code == tk::kEvWindowMenu) tk::RunWindowMenu(ui.tk, window, ui.popup_colours);
  if (code == ui::kCmdExit) throw ExitRequested{};
  return code;
}

}  // namespace app
