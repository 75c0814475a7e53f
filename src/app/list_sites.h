// The site list (L) opened over the program: the list's own parts, and as
// its actions the screens of the layers above the list, the password report
// and the print form of the listings.
#pragma once

#include "app/program.h"
#include "toolkit/controls/form.h"
#include "view/site_list.h"

namespace app {

view::SiteList SiteListOf(Program& program);
// The list window (view::OpenSiteList); null when there are no sites.
tk::Form* ListSites(Program& program);

}  // namespace app
