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
//
// Into a long-field file the sites go whole (imported_fields.h), each with
// a fresh id and now as its times; the whole table is put in place in one
// rewrite (RewriteLongTable). A replacing import keeps the replaced sites'
// ids as tombstones, so that a merge does not bring them back.
//
// Into a DOS file every site is read before anything is written. When some
// would not fit (a field longer than its width, or characters code page 437
// lacks), the caller is asked, with those sites, whether to turn the file
// into the long-field layout first (TurnOpenFileLong) and import them whole,
// to cut them as the DOS layout does, or to leave everything as it is.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/status.h"
#include "sites/exchange/import_file.h"
#include "sites/exchange/imported_fields.h"
#include "sites/site_state.h"

namespace sites {

// The import form's answers; append and replace are the import's modes.
enum class ImportMode { kCancel = 1, kAppend = 2, kReplace = 3 };
inline constexpr ImportMode kImportCancel = ImportMode::kCancel;
inline constexpr ImportMode kImportAppend = ImportMode::kAppend;
inline constexpr ImportMode kImportReplace = ImportMode::kReplace;

// A site of the file that a DOS record cannot hold as the file gives it.
struct ImportMisfit {
  std::string name;  // the site's name whole, as UTF-8
  FieldMisfits fields;
  ImportMisfit() = default;
  ImportMisfit(std::string n, FieldMisfits f) : name(std::move(n)), fields(f) {}
  ImportMisfit(const ImportMisfit&) = default;
  ImportMisfit(ImportMisfit&&) noexcept = default;
  ImportMisfit& operator=(const ImportMisfit&) = default;
  ImportMisfit& operator=(ImportMisfit&&) noexcept = default;
  ~ImportMisfit();  // the name may be a sealed file's
};

enum class MisfitAnswer { kTurnLong, kCut, kCancel };

// Asked, before anything is written, when sites of the file do not fit the
// DOS file; `misfits` in file order.
using AskAboutMisfits = std::function<MisfitAnswer(const std::vector<ImportMisfit>& misfits)>;

// What of a site does not fit, for the list that shows them: the fields
// that would be cut, then those that would lose characters
// ("cut: Username, Password; lost characters: Name").
std::string DescribeImportMisfit(const FieldMisfits& misfits);

struct ImportResult {
  enum class Outcome {
    kDone,        // the sites were read; `status` tells whether they were written
    kNoBackup,    // no backup could be made (`backup` says why): nothing was written
    kUnreadable,  // the file could not be opened or read
    kRefused,     // the file cannot be imported; `refusal` says why
    kNotText,     // NUL bytes or no line ends: not a text file
    kNoSites,     // the file holds no site
    kCancelled,   // the question of how to read the text, or of the sites
                  // that do not fit, was cancelled: nothing was written
  };
  Outcome outcome = Outcome::kDone;
  platform::Status backup;
  std::vector<std::string> refusal;  // a line each
  platform::Status status;
  int imported = 0;
  bool stopped_at_limit = false;  // sites were left in the file
  ImportTally tally;
  // Where the replaced table was kept (replacing imports that wrote), or
  // the DOS file a turn into the long layout replaced.
  std::string kept_copy;
  // The DOS file was turned into the long-field layout for the import.
  bool turned_long = false;
};

// Asked when the text reads as DOS text and as UTF-8 alike; nothing cancels.
using AskTextReading = std::function<std::optional<TextReading>()>;

// Imports the file `name` in `mode` (append or replace; any other mode does
// nothing). A failed backup or copy stops it before anything is written; a
// failed write leaves the data file as it was. Without `ask_misfits` sites
// that do not fit a DOS file are cut.
ImportResult ImportTextFile(SiteState& state, const std::string& name, ImportMode mode,
                            const AskTextReading& ask, const AskAboutMisfits& ask_misfits = {});

}  // namespace sites
