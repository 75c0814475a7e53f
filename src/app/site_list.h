// The site list window (form 4, `recordview`): one line per site with its
// number, mark star, name and address. While it is open it is the modal
// window, so every key goes to it; its callback views, edits, adds, marks,
// deletes and prints.
#pragma once

#include "app/program.h"
#include "toolkit/controls/form.h"
#include "toolkit/screen/events.h"

namespace app {

// Shows the "Notice" and returns null when there are no sites.
tk::Form* OpenSiteList(Program& program);
tk::EventCode SiteListCallback(Program& program, tk::Form& window, const tk::Event& event);
// The list-line table anew: lines 1 .. record count, each made from the
// data file when the list first draws it.
void BuildListLines(Program& program);

}  // namespace app
