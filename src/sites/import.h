// Import from a text file of six lines per site (or the other formats
// import_file.h reads). Appending keeps the table and adds the file's sites
// after it; replacing puts the file's sites in its place. The new table is
// built as the work file and put in place only when complete; an import
// stops at 32,767 sites.
#pragma once

#include <string>
#include <vector>

#include "platform/status.h"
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
    kNoBackup,    // no backup could be made (`backup` says why): nothing was read
    kUnreadable,  // the file could not be opened or read
    kRefused,     // the file is none of the formats read; `refusal` says why
  };
  Outcome outcome = Outcome::kDone;
  platform::Status backup;
  std::vector<std::string> refusal;  // a line each
  platform::Status status;
  int imported = 0;
  bool stopped_at_limit = false;  // sites were left in the file
  ImportTally tally;
};

// Backs the data file up, then imports the file `name` in `mode` (append or
// replace; any other mode does nothing). A failed backup stops it before the
// file is read; a failed write leaves the data file as it was.
ImportResult ImportTextFile(SiteState& state, const std::string& name, int mode);

}  // namespace sites
