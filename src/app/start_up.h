// The program's entry and its orderly end. Start-up fixes the file names
// (data, settings, resources, help), opens the data file, sets up the
// desktop, the status line and the main menu, shows the About box and runs
// the command loop; shutdown gives the terminal back, closes the data file
// and deletes it when it holds no sites.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/deferred_backend.h"
#include "platform/sealed_format.h"
#include "toolkit/screen/backend.h"

namespace app {

struct StartOptions {
  // The program's arguments: options (command_line.h), then the words that,
  // joined by single spaces, name the data file.
  std::vector<std::string> arguments;
  // The program path as the platform reports it (ends in ".EXE").
  std::string program_path;
  // The user's own settings file, read first, and the system's, read
  // before the one beside the program; empty for none.
  std::string user_settings_file;
  std::string system_settings_file;
  // Development build: resources and help from the current folder.
  bool dev_build = false;
  // Makes the terminal back-end into its argument when the desktop opens;
  // fails with the reason when there is no usable terminal (the program then
  // exits with status 2).
  DeferredBackend::Factory make_backend;
  std::ostream* errors = nullptr;  // where start-up failures are reported
  std::ostream* output = nullptr;  // --help, --version and the file commands' reports
  // Key settings for encrypted files. Tests put SealPolicy::Quick() here to
  // stay fast; the program always runs with the shipped one.
  platform::SealPolicy seal_policy = platform::SealPolicy::Shipped();
};

// The data-file name from the command-line text: leading spaces removed;
// empty gives `when_none` (the DataFile setting or "LINKVLT.DAT");
// otherwise trailing spaces removed too.
std::string DataFileName(const std::string& command_line,
                         const std::string& when_none = "LINKVLT.DAT");

// Runs the whole program; returns the exit status: 0 after Exit (or when
// the terminal went away, or after --help, --version or a file command that
// worked), 1 after a start-up failure, a load error, a refused or wrong
// passphrase or a failed file command, 2 without a terminal or after a
// usage error, and 128 + N after signal N (SIGHUP, SIGTERM or SIGQUIT)
// asked it to stop, once the data file is closed as at Exit.
int StartUp(const StartOptions& options);

}  // namespace app
