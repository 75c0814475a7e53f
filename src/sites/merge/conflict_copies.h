// The copies sync tools leave beside a file that two machines changed
// apart. For a data file "SITES.DAT" (name "SITES", extension ".DAT"; a
// name without a dot has none) they are named:
//
//   Syncthing           SITES.sync-conflict-20261231-101500-ABCDEFG.DAT
//   Nextcloud, ownCloud SITES (conflicted copy 2026-12-31 101500).DAT
//   older ownCloud      SITES_conflict-20261231-101500.DAT
//   Dropbox             SITES (Machine's conflicted copy 2026-12-31).DAT
//                       SITES (Machine's conflicted copy 2026-12-31 (1)).DAT
//   Seafile             SITES (SFConflict someone@example.org 2026-12-31-10-15-00).DAT
//   OneDrive            SITES-LAPTOP.DAT (the other computer's name)
//                       SITES (1).DAT    ("keep both")
//
// The name and extension are matched exactly, byte for byte; the dates,
// times and device ids by their form. OneDrive's names carry no mark of
// their own ("SITES-OLD.DAT" and "SITES (1).DAT" are names a person gives
// copies too), so such a file is a conflict copy only when it also reads as
// a data file of this program (ReadsAsDataFile).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace sites {

enum class SyncTool { kSyncthing, kNextcloud, kOwnCloudOld, kDropbox, kSeafile, kOneDrive };

// The tool's name as the question window names it ("Syncthing").
std::string_view SyncToolName(SyncTool tool);

// Whether `candidate` (a bare file name) is named as a conflict copy of the
// data file named `data_name` (a bare file name too); *tool says whose, and
// *machine (when given) the computer a OneDrive name names, else "".
bool IsConflictCopyName(std::string_view data_name, std::string_view candidate, SyncTool* tool,
                        std::string* machine = nullptr);

// Whether the file reads as a data file of this program: encrypted, in the
// long-field layout, or DOS records (a whole number of them, at most 32,767,
// the first free of control bytes, as every record the program writes is).
// Changes nothing and creates nothing.
bool ReadsAsDataFile(const std::string& path);

struct ConflictCopy {
  std::string name;  // the data file's folder joined with the copy's name
  SyncTool tool;
  std::string machine = {};  // OneDrive's "SITES-LAPTOP.DAT": "LAPTOP"
  bool operator==(const ConflictCopy&) const = default;
};

// The conflict copies beside the data file `data_file_name`, found by
// listing its folder (names in any bytes; no pattern goes to a shell), in
// name order. Folders are not copies, nor OneDrive's names that do not read
// as a data file. A folder that cannot be listed gives its failure and no
// copies.
platform::Status FindConflictCopies(const std::string& data_file_name,
                                    std::vector<ConflictCopy>* copies);

}  // namespace sites
