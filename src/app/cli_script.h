// The commands for scripts (cli_options.h) on the data file: what they share
// (where they write, the passphrase, the exit statuses) and the one entry
// start-up calls. Output is UTF-8 whatever the layout of the file; every
// message goes to the error stream, names the file and says why.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "app/cli_options.h"
#include "platform/sealed_format.h"
#include "platform/status.h"
#include "settings/settings_file.h"

namespace app {

// How a command for scripts ends: done (or found), not found, or refused
// (a usage error, a refused change, a file that cannot be read).
enum ScriptStatus { kScriptDone = 0, kScriptNotFound = 1, kScriptRefused = 2 };

struct ScriptIo {
  // A sealed file's passphrase from this descriptor, else from the terminal.
  std::optional<int> passphrase_fd;
  platform::SealPolicy policy = platform::SealPolicy::Shipped();
  settings::SettingsFiles settings_files;
  std::ostream* output = nullptr;
  std::ostream* errors = nullptr;
  // Whether standard output is a terminal: a field printed alone then ends
  // with a line end.
  bool output_is_terminal = false;
  // The data file's name as the system spells it, for the messages.
  std::string file_name;

  // "linkvlt: FILE: what" on the error stream; `what` is program text (CP437).
  void Say(const std::string& what) const;
  // The same for a failure, its file name prefix dropped when it has one.
  void Say(const platform::Status& status, const std::string& after = "") const;
};

// Runs the command on the named data file; returns its ScriptStatus.
int RunScriptCommand(const ScriptOptions& options, ScriptIo io);

}  // namespace app
