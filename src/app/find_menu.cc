#include "app/find_menu.h"

#include <memory>
#include <string_view>

#include "platform/byte_field.h"
#include "sites/site_record.h"
#include "toolkit/events.h"
#include "ui/commands.h"
#include "ui/resources.h"
#include "view/search.h"

namespace app {

tk::Menu* OpenFindMenu(Program& program) {
  tk::Menu* menu = program.toolkit.Open(
      std::make_unique<tk::Menu>(ui::LoadMenuSpec(program.ui, ui::kMenuFind, "findmenu")));
  menu->SetCallback([&program](tk::Window& w, int code, int, int) {
    return FindMenuCallback(program, w, code);
  });
  menu->Centre();
  return menu;
}

int FindMenuCallback(Program& program, tk::Window& window, int code) {
  switch (code) {
    case tk::kEvCancel:
    case ui::kCmdFindClose:
      program.toolkit.Close(&window);
      return tk::kEvNone;
    case tk::kEvWindowMenu:
      tk::RunWindowMenu(program.toolkit, window, program.ui.popup_colours);
      return code;
    default:
      break;
  }
  if (code < ui::kCmdFindName || code > ui::kCmdFindAll) return code;
  view::RunFindForm(program.ui, program.sites, program.view);
  const auto& buffer = program.view.search_string;
  const std::string_view text = platform::BytesAsText(buffer);
  if (!sites::TrimTrailingSpaces(text).empty() && program.sites.choice_code == 0)
    view::SearchSites(program.ui, program.sites, program.view, code - (ui::kCmdFindName - 1));
  program.toolkit.Close(&window);
  return tk::kEvNone;
}

}  // namespace app
