#include "app/shut_down.h"

#include "platform/text_files.h"
#include "sites/data_file.h"

namespace app {

void ShutDown(Program& program) {
  program.toolkit.CloseDesktop();
  sites::CloseDataFile(program.sites);
  if (program.sites.record_count == 0) platform::DeleteFile(program.sites.data_file_name);
}

}  // namespace app
