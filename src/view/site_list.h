// The site list window (form 4, `recordview`): one line per site with its
// number, mark star, name and address. While it is open it is the modal
// window, so every key goes to it; its callback views, edits, adds, marks,
// deletes and prints.
#pragma once

#include <functional>

#include "sites/site_state.h"
#include "toolkit/controls/form.h"
#include "toolkit/screen/events.h"
#include "ui/ui_context.h"
#include "view/site_list_state.h"
#include "view/view_state.h"

namespace view {

// The screens the list opens that belong to the program above it.
struct SiteListActions {
  // P: the print form of the listings.
  std::function<void()> print;
  // R: the password report of the marked sites or of all; true when the
  // list closes with it (the user left for the main menu, or no site is
  // left).
  std::function<bool()> password_report;
};

// The parts of the program the list works on; copied into the window's
// callback, so each must outlive the window.
struct SiteList {
  ui::UiContext& ui;
  sites::SiteState& sites;
  ViewState& view;
  SiteListState& list;
  SiteListActions actions;
};

// Shows the "Notice" and returns null when there are no sites.
tk::Form* OpenSiteList(const SiteList& parts);
tk::EventCode SiteListCallback(const SiteList& parts, tk::Form& window, const tk::Event& event);
// The list-line table anew: lines 1 .. record count, each made from the
// data file when the list first draws it.
void BuildListLines(sites::SiteState& sites, SiteListState& list);

}  // namespace view
