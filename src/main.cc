// linkvlt [data file]: keeps a list of internet sites in a file of 192-byte
// records, on an 80 x 25 text screen.
#include <iostream>
#include <string>
#include <vector>

#include "app/start_up.h"
#include "platform/cp437.h"
#include "platform/program_path.h"
#include "platform/signals.h"
#include "platform/user_config.h"
#include "toolkit/curses_backend.h"

int main(int argc, char** argv) {
  platform::InstallTerminationHandlers();
  app::StartOptions options;
  // File names are program text (CP437) inside the program.
  for (int i = 1; i < argc; ++i)
    options.arguments.push_back(platform::Utf8ToCp437(argv[i]).value_or(argv[i]));
  options.program_path = platform::ProgramPath();
  options.user_settings_file = platform::UserSettingsFileName();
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
