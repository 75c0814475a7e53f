#include "app/start_up.h"

#include <iostream>

#include "app/about_box.h"
#include "app/command_loop.h"
#include "app/deferred_backend.h"
#include "app/main_menu.h"
#include "app/program.h"
#include "app/shut_down.h"
#include "app/status_items.h"
#include "platform/cp437.h"
#include "platform/program_path.h"
#include "platform/signals.h"
#include "settings/file_name_setting.h"
#include "sites/data_file.h"
#include "toolkit/toolkit.h"
#include "ui/load_error.h"

namespace app {

namespace {

void SetUpSettingsRecords(ui::UiContext& ui) {
  ui.help_settings = tk::HelpWindowSettings{};
  ui.popup_colours = tk::MenuColours{};
  ui.file_dialog_settings = tk::FileDialogSettings{};
}

std::string JoinArguments(const std::vector<std::string>& arguments) {
  std::string text;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i) text.push_back(' ');
    text += arguments[i];
  }
  return text;
}

// After a start-up failure: nothing may be left behind that the user did not
// have before, so an empty data file made by this start goes again.
void DropEmptyDataFile(sites::SiteState& s) {
  if (s.record_count == 0) {
    sites::CloseAndRemoveDataFile(s);
  } else {
    sites::CloseDataFile(s);
  }
}

}  // namespace

std::string DataFileName(const std::string& command_line, const std::string& when_none) {
  const size_t first = command_line.find_first_not_of(' ');
  if (first == std::string::npos) return when_none;
  const size_t last = command_line.find_last_not_of(' ');
  return command_line.substr(first, last - first + 1);
}

int StartUp(const StartOptions& options) {
  std::ostream& errors = options.errors ? *options.errors : std::cerr;
  DeferredBackend backend(options.make_backend);
  Program program(backend);
  sites::SiteState& s = program.sites;

  // Steps before the desktop opens: a failure ends the program with a report.
  s.settings_files = {options.user_settings_file,
                      platform::ReplaceAll(options.program_path, ".EXE", ".INI")};
  s.data_file_name = DataFileName(JoinArguments(options.arguments),
                                  settings::DefaultDataFileName(s.settings_files));
  program.program_path = options.program_path;
  const platform::Status opened = sites::ReopenDataFile(s);
  if (!opened.ok()) {
    // The terminal has not been taken yet: the name goes out in its own
    // bytes, once, and the reason after it.
    std::string reason = opened.message();
    const std::string shown = platform::FileNameForDisplay(s.data_file_name) + ": ";
    if (reason.starts_with(shown)) reason.erase(0, shown.size());
    errors << "linkvlt: cannot open data file " << s.data_file_name << ": "
           << platform::Cp437ToUtf8(reason) << "\n";
    return 1;
  }
  s.marks.Resize(s.record_count);
  s.show_site_count = [&program] { ShowSiteCountItem(program); };

  // From here on failures are the program's own business, except the ends
  // it reports itself.
  SetUpSettingsRecords(program.ui);
  program.ui.resource_file_name = options.dev_build ? "LINKVLT.RES" : options.program_path;
  program.ui.help_file_name = options.dev_build
                                  ? "LINKVLT.HLP"
                                  : platform::ReplaceAll(options.program_path, ".EXE", ".HLP");
  if (const platform::Status started = backend.Start(); !started.ok()) {
    DropEmptyDataFile(s);
    errors << "linkvlt: " << started.message() << "\n";
    return 2;
  }
  try {
    program.toolkit.OpenDesktop(tk::DesktopSettings{});
    StatusLineInit(program);
    MainMenuInit(program);
    ShowAbout(program);
    ShowDataFileItem(program);
    ShowSiteCountItem(program);
    CommandLoop(program);
  } catch (const ExitRequested&) {
  } catch (const tk::SessionEnded&) {
  } catch (const ui::LoadError& error) {
    // The line stays on the cleared screen for the user, and goes to the
    // error stream too, since the terminal's own screen comes back.
    program.ui.clipboard.ClearNow();
    program.toolkit.ShowBareText(error.Line());
    backend.Restore();
    errors << error.Line() << "\n";
    if (!error.detail.empty()) errors << error.detail << "\n";
    return 1;
  }
  ShutDown(program);
  // A stop asked for by a signal ends in order like Exit, but says so in
  // the shell's way (128 + the signal), so that a script can tell the two.
  if (const int stop = platform::TerminationSignal(); stop != 0) return 128 + stop;
  return 0;
}

}  // namespace app
