#include "app/list_sites.h"

#include "app/password_report_window.h"
#include "listing/output_forms.h"

namespace app {

view::SiteList SiteListOf(Program& program) {
  view::SiteListActions actions;
  actions.print = [&program] { listing::RunPrintForm(program.ui, program.sites, program.listing); };
  actions.password_report = [&program] { return RunPasswordReport(program); };
  return view::SiteList{program.ui, program.sites, program.view, program.site_list,
                        std::move(actions)};
}

tk::Form* ListSites(Program& program) { return view::OpenSiteList(SiteListOf(program)); }

}  // namespace app
