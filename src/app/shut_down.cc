#include "app/shut_down.h"

#include "platform/secure_memory.h"
#include "sites/data_file.h"

namespace app {

void ShutDown(Program& program) {
  // A copied password does not outlive the program on the clipboard; the
  // terminal is still ours to send the clearing to.
  program.ui.clipboard.ClearNow();
  program.toolkit.CloseDesktop();
  sites::SiteState& s = program.sites;
  const bool sealed = s.data_file->sealed();
  // Only the file this run holds open is ours to delete: after a failed open
  // of another data file the name may be someone else's file, and so may the
  // file another program put under the name meanwhile.
  if (s.data_file->is_open() && s.record_count == 0) {
    sites::CloseAndRemoveDataFile(s);
  } else {
    sites::CloseDataFile(s);
  }
  if (sealed) {
    // Closing wiped the table, the list lines and the record buffer; the
    // rest of what held its sites goes too (the site memory's arena itself
    // is wiped as the state goes).
    program.site_list.filtered.filter.ReleaseFold();
    program.site_list.filtered.loaded = false;
    platform::WipeStackBelow();
  }
}

}  // namespace app
