// linkvlt [data file]: keeps a list of internet sites in a file of 192-byte
// records, on an 80 x 25 text screen.
#include <iostream>
#include <string>
#include <vector>

#include "app/start_up.h"
#include "platform/program_path.h"
#include "platform/signals.h"
#include "platform/user_config.h"
#include "toolkit/screen/curses_backend.h"

int main(int argc, char** argv) {
  platform::InstallTerminationHandlers();
  app::StartOptions options;
  // File names stay in the system's own bytes, so that each opens the file
  // it names whatever its script; only the screen shows them as CP437.
  for (int i = 1; i < argc; ++i) options.arguments.emplace_back(argv[i]);
  options.program_path = platform::ProgramPath();
  options.user_settings_file = platform::UserSettingsFileName();
  options.system_settings_file = platform::kSystemSettingsFileName;
#ifdef LV_DEV_BUILD
  options.dev_build = true;
#endif
  options.make_backend = [](std::unique_ptr<tk::Backend>* backend) {
    std::unique_ptr<tk::CursesBackend> curses;
    platform::Status made = tk::CursesBackend::Create(&curses);
    *backend = std::move(curses);
    return made;
  };
  options.errors = &std::cerr;
  return app::StartUp(options);
}
