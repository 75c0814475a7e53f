#include "app/open_data_file.h"

#include "app/status_items.h"
#include "platform/cp437.h"
#include "sites/data_file.h"
#include "toolkit/file_dialog.h"
#include "ui/message_window.h"

namespace app {

bool OpenOtherDataFile(Program& program) {
  const std::string name = tk::RunFileOpenDialog(program.toolkit, "Open New Data File", "*.DAT",
                                                 program.ui.file_dialog_settings);
  if (name.empty()) return true;
  sites::SiteState& s = program.sites;
  sites::CloseDataFile(s);
  s.data_file_name = name;
  const platform::Status opened = sites::ReopenDataFile(s);
  if (!opened.ok()) {
    s.record_count = 0;
    ui::ShowError(program.ui, "Error in opening file " + platform::FileNameForDisplay(name));
    return false;
  }
  ShowSiteCountItem(program);
  ShowDataFileItem(program);
  s.marks.Clear();
  return true;
}

}  // namespace app
