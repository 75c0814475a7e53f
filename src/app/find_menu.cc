#include "app/find_menu.h"

#include <memory>
#include <string_view>

#include "sites/site_record.h"
#include "sites/site_table.h"
#include "toolkit/screen/events.h"
#include "ui/commands.h"
#include "ui/resources.h"
#include "view/follow_data_file.h"
#include "view/search.h"

namespace app {

tk::Menu* OpenFindMenu(Program& program) {
  // The menu may still be open, minimised or behind another window: that
  // one comes back, so that no second one is left behind it.
  for (tk::Window* window : program.toolkit.Windows()) {
    auto* open = dynamic_cast<tk::Menu*>(window);
    if (open != nullptr && open->spec().number == ui::kMenuFind) {
      program.toolkit.BringToFront(open);
      return open;
    }
  }
  tk::Menu* menu = program.toolkit.Open(
      std::make_unique<tk::Menu>(ui::LoadMenuSpec(program.ui, ui::kMenuFind, "findmenu")));
  menu->SetCallback([&program](tk::Window& w, const tk::Event& event) {
    return FindMenuCallback(program, w, event.code);
  });
  menu->Centre();
  return menu;
}

tk::EventCode FindMenuCallback(Program& program, tk::Window& window, tk::EventCode code) {
  switch (code) {
    case tk::kEvCancel:
    case ui::kCmdFindClose: program.toolkit.Close(&window); return tk::kEvNone;
    case tk::kEvWindowMenu:
      tk::RunWindowMenu(program.toolkit, window, program.ui.popup_colours);
      return code;
    default: break;
  }
  if (code < ui::kCmdFindName || code > ui::kCmdFindAll) return code;
  const sites::Layout layout = sites::LayoutOf(program.sites);
  const int answer = view::RunFindForm(program.ui, program.view, layout);
  const std::string_view text = view::SearchString(program.view, layout);
  // A table taken up from another program may be of the other layout,
  // whose string the form did not ask for.
  if (!sites::TrimTrailingSpaces(text).empty() && answer == view::kFindGo &&
      view::FollowDataFile(program.ui, program.sites) != sites::TableState::kUnusable &&
      !sites::TrimTrailingSpaces(view::SearchString(program.view, sites::LayoutOf(program.sites)))
           .empty())
    view::SearchSites(program.ui, program.sites, program.view, code - (ui::kCmdFindName - 1));
  program.toolkit.Close(&window);
  return tk::kEvNone;
}

}  // namespace app
