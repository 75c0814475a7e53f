#include "app/sort_sites.h"

#include "sites/sort_command.h"
#include "ui/message_window.h"
#include "ui/write_error.h"

namespace app {

void RunSortCommand(ui::UiContext& ui, sites::SiteState& state) {
  if (!ui::ReportWriteFailure(ui, sites::SortDataFile(state))) return;
  ui::ShowNotice(ui, "Sort Complete!");
}

}  // namespace app
