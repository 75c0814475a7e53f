// Import from a text file of six lines per site (or the other formats
// import_file.h reads). Appending keeps the table and adds the file's sites
// after it; replacing puts the file's sites in its place. The new table is
// built as the work file and put in place only when complete; an import
// stops at 32,767 sites.
//
// Nothing changes unless the file yields a site: a missing, unreadable or
// refused file, the open data file under any name, a file that is not text
// and a file without sites all leave the table and its file as they were,
// and make no backup. Before a replacing import the data file as it lies
// on the disk is kept (sites::KeepRecoveryCopy: the Backups name, else
// "<data file>.old"); before an appending one the usual backup is made.
// CSV and bookmarks imports leave out a site equal in all six fields to one
// already in the table (when appending) or imported before it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/status.h"
#include "sites/import_file.h"
#include "sites/imported_fields.h"
#include "sites/site_state.h"

namespace sites {

// The import form's answers; append and replace are the import's modes.
inline constexpr int kImportCancel = 1;
inline constexpr int kImportAppend = 2;
inline constexpr int kImportReplace = 3;

struct ImportResult {
  enum class Outcome {
    kDone,        // the sites were read; `status` tells whether they were written
    kNoBackup,    // no backup could be made (`backup` says why): nothing was written
    kUnreadable,  // the file could not be opened or read
    kRefused,     // the file cannot be imported; `refusal` says why
    kNotText,     // NUL bytes or no line ends: not a text file
    kNoSites,     // the file holds no site
    kCancelled,   // the question of how to read the text was cancelled
  };
  Outcome outcome = Outcome::kDone;
  platform::Status backup;
  std::vector<std::string> refusal;  // a line each
  platform::Status status;
  int imported = 0;
  bool stopped_at_limit = false;  // sites were left in the file
  ImportTally tally;
  // Where the replaced table was kept (replacing imports that wrote).
  std::string kept_copy;
};

// Asked when the text reads as DOS text and as UTF-8 alike; nothing cancels.
using AskTextReading = std::function<std::optional<TextReading>()>;

// Imports the file `name` in `mode` (append or replace; any other mode does
// nothing). A failed backup or copy stops it before anything is written; a
// failed write leaves the data file as it was.
ImportResult ImportTextFile(SiteState& state, const std::string& name, int mode,
                            const AskTextReading& ask);

}  // namespace sites
