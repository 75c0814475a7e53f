// Turning a data file from one layout of the table to the other: the
// long-field layout (sites/long_table.h) from the DOS records, and back;
// `--long FILE` and `--dos FILE` on the command line. Each takes the file's
// lock first (a file another copy holds is refused before anything is read
// or asked), reads it whole, checks it and rewrites it once through the work
// file, so that at every instant it holds the old layout or the new one; a
// refused file is left as it was. An encrypted file is opened with its
// passphrase (from the terminal or the descriptor, as the other file
// commands ask it) and stays encrypted under the same passphrase.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "platform/sealed_format.h"
#include "sites/long_layout/long_table.h"

namespace app {

enum class LayoutTarget { kLong, kDos };

struct LayoutCommandIo {
  // For the DOS layout: cut the fields that do not fit (see
  // sites::LongTableToDos) instead of refusing the file.
  bool cut = false;
  // The created and changed time of the sites a DOS file turns into; the
  // clock's when not given.
  std::optional<sites::LongTime> now;
  // An encrypted file's passphrase from this descriptor instead of the
  // terminal, and the key settings it may ask for.
  std::optional<int> passphrase_fd;
  platform::SealPolicy policy = platform::SealPolicy::Shipped();
  std::ostream* output = nullptr;  // the one-line report of success
  std::ostream* errors = nullptr;  // why not, and (for --dos) each field that does not fit
};

// Turns the named data file into the target layout; returns the exit
// status: 0 done, 1 refused or failed (with the reason on errors). A file in
// the target layout already is refused as such.
int RunLayoutCommand(LayoutTarget target, const std::string& data_file_name,
                     const LayoutCommandIo& io);

}  // namespace app
