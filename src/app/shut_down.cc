#include "app/shut_down.h"

#include "sites/data_file.h"

namespace app {

void ShutDown(Program& program) {
  // A copied password does not outlive the program on the clipboard; the
  // terminal is still ours to send the clearing to.
  program.ui.clipboard.ClearNow();
  program.toolkit.CloseDesktop();
  sites::SiteState& s = program.sites;
  // Only the file this run holds open is ours to delete: after a failed open
  // of another data file the name may be someone else's file, and so may the
  // file another program put under the name meanwhile.
  if (s.data_file->is_open() && s.record_count == 0) {
    sites::CloseAndRemoveDataFile(s);
  } else {
    sites::CloseDataFile(s);
  }
}

}  // namespace app
