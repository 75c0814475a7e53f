// The command-line file commands on an encrypted data file: --encrypt,
// --decrypt and --change-passphrase. Each takes the data file's lock first
// (a file another copy holds is refused before any passphrase is asked),
// then rewrites the file once through the work file, so that at every
// instant it holds the old form or the new one.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "app/command_line.h"
#include "platform/sealed_file.h"
#include "platform/sealed_format.h"
#include "platform/status.h"
#include "settings/settings_file.h"

namespace app {

struct FileCommandIo {
  // Passphrases one a line from this descriptor instead of the terminal:
  // the current one first, then (for --change-passphrase) the new one. A new
  // passphrase given that way is not asked twice.
  std::optional<int> passphrase_fd;
  platform::SealPolicy policy = platform::SealPolicy::Shipped();
  // For the Backups name: --encrypt seals that copy too.
  settings::SettingsFiles settings_files;
  std::ostream* output = nullptr;  // the one-line report of success
  std::ostream* errors = nullptr;
};

// Opens the sealed file and its table with the user's passphrase: three
// tries at the terminal, one from the descriptor.
platform::Status OpenSealed(const std::string& name, const FileCommandIo& io,
                            platform::SealedFile* file);

// Runs one of the three commands on the named data file; returns the exit
// status: 0 done, 1 refused or failed (with a message on errors).
int RunFileCommand(CommandAction action, const std::string& data_file_name,
                   const FileCommandIo& io);

}  // namespace app
