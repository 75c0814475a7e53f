#include "app/find_menu.h"

#include <memory>
#include <string_view>

#include "sites/site_record.h"
#include "sites/site_table.h"
#include "toolkit/screen/events.h"
#include "ui/commands.h"
#include "ui/resources.h"
#include "view/replaced_file_notices.h"
#include "view/search.h"

namespace app {

tk::Menu* OpenFindMenu(ui::UiContext& ui, sites::SiteState& state, view::ViewState& view_state) {
  // The menu may still be open, minimised or behind another window: that
  // one comes back, so that no second one is left behind it.
  for (tk::Window* window : ui.tk.Windows()) {
    auto* open = dynamic_cast<tk::Menu*>(window);
    if (open != nullptr && open->spec().number == ui::kMenuFind) {
      ui.tk.BringToFront(open);
      return open;
    }
  }
  tk::Menu* menu =
      ui.tk.Open(std::make_unique<tk::Menu>(ui::LoadMenuSpec(ui, ui::kMenuFind, "findmenu")));
  menu->SetCallback([&ui, &state, &view_state](tk::Window& w, const tk::Event& event) {
    return FindMenuCallback(ui, state, view_state, w, event.code);
  });
  menu->Centre();
  return menu;
}

tk::EventCode FindMenuCallback(ui::UiContext& ui, sites::SiteState& state,
                               view::ViewState& view_state, tk::Window& window,
                               tk::EventCode code) {
  switch (code) {
    case tk::kEvCancel:
    case ui::kCmdFindClose: ui.tk.Close(&window); return tk::kEvNone;
    case tk::kEvWindowMenu: tk::RunWindowMenu(ui.tk, window, ui.popup_colours); return code;
    default: break;
  }
  if (code < ui::kCmdFindName || code > ui::kCmdFindAll) return code;
  const sites::Layout layout = sites::LayoutOf(state);
  const int answer = view::RunFindForm(ui, view_state, layout);
  const std::string_view text = view::SearchString(view_state, layout);
  // A table taken up from another program may be of the other layout,
  // whose string the form did not ask for.
  if (!sites::TrimTrailingSpaces(text).empty() && answer == view::kFindGo &&
      view::FollowWithNotices(ui, state) != sites::TableState::kUnusable &&
      !sites::TrimTrailingSpaces(view::SearchString(view_state, sites::LayoutOf(state))).empty())
    view::SearchSites(ui, state, view_state, code - (ui::kCmdFindName - 1));
  ui.tk.Close(&window);
  return tk::kEvNone;
}

}  // namespace app
