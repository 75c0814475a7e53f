#include "app/shut_down.h"

#include "platform/text_files.h"
#include "sites/data_file.h"

namespace app {

void ShutDown(Program& program) {
  program.toolkit.CloseDesktop();
  sites::SiteState& s = program.sites;
  // Only a file this run holds open is ours to delete: after a failed open
  // of another data file the name may be someone else's file.
  const bool held = s.data_file->is_open();
  sites::CloseDataFile(s);
  if (held && s.record_count == 0) {
    platform::IgnoreError(platform::DeleteFile(s.data_file_name),
                          "the program is ending; an empty file left behind loses nothing");
  }
}

}  // namespace app
