// The merge from the command line: `--merge OTHER [DATAFILE]` merges the
// sites of OTHER into the data file (the backup copy made first), and
// `--merge-driver BASE OURS THEIRS` is git's merge driver, a three-way
// merge written over OURS. An encrypted file's passphrase comes from the
// terminal or --passphrase-fd; an encrypted OTHER is tried with the data
// file's passphrase first, then asks its own.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "platform/sealed_format.h"
#include "settings/settings_file.h"

namespace app {

struct MergeCommand {
  std::string data_file;  // the data file, or git's OURS
  std::string other;      // OTHER, or git's THEIRS
  std::string base;       // git's BASE; empty for --merge
  bool dry_run = false;
};

struct MergeCommandIo {
  std::optional<int> passphrase_fd;
  platform::SealPolicy policy = platform::SealPolicy::Shipped();
  settings::SettingsFiles settings_files;  // the Backups name
  std::ostream* output = nullptr;          // the summary
  std::ostream* errors = nullptr;          // why not
};

// Exit statuses. --merge: 0 merged (or nothing to merge, or a dry run), 1
// refused or failed. The driver: 0 merged cleanly, 1 merged with sites kept
// twice (git then reports a conflict; the file holds both versions),
// 2 not merged (OURS as it was).
int RunMergeCommand(const MergeCommand& command, const MergeCommandIo& io);

}  // namespace app
