// Merging another copy of the table (a sync tool's conflict copy, the
// other side of a git merge) into the open data file. The other file is
// only read: never created, locked or written. The data file is written
// once, through its work file, after the backup copy (KeepRecoveryCopy)
// when one is asked for; so at every instant it holds the old table or
// the merged one, and a failure leaves it and the table in memory as they
// were.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/passphrase_text.h"
#include "platform/sealed_format.h"
#include "platform/status.h"
#include "sites/merge/merge_summary.h"
#include "sites/site_state.h"

namespace sites {

// Asks a passphrase for an encrypted other file; `prompt` names the file.
// A failure (no terminal, cancelled) stops the merge with it.
using AskOtherPassphrase =
    std::function<platform::Status(const std::string& prompt, platform::Passphrase* passphrase)>;

struct MergeOptions {
  bool dry_run = false;  // merge and tell, write nothing
  // Keep the data file as it lies on disk before it is written (the
  // Backups name, else "<data file>.old"): not for git's own temporary
  // files, whose versions git keeps.
  bool keep_copy = true;
  // The common ancestor's file, for a three-way merge (git); empty for none.
  std::string base;
  platform::SealPolicy policy = platform::SealPolicy::Shipped();
  // An encrypted other file is tried first with the data file's key (held
  // by its SealedFile: another version of the data file opens with it), then
  // with this passphrase (the data file's, where the caller has it), then
  // with those `ask` gives.
  const platform::Passphrase* known = nullptr;
  AskOtherPassphrase ask;
  // How many passphrases `ask` is asked for before a wrong one stops it.
  int tries = 3;
  // The created and changed time of DOS sites turned into long ones.
  LongTime now = 0;
};

struct MergeOutcome {
  MergeSummary summary;
  bool written = false;         // the data file holds the merged table
  bool nothing_to_do = false;   // the merge gave the data file's own table
  bool layout_changed = false;  // a DOS data file became a long-field one
  std::string kept_copy;        // where the old table was kept, if it was
};

// Merges the file `other` into the open data file of `state`. Refused
// (ErrorKind::kRefused, nothing changed): an other file that is missing,
// not a regular file, the data file itself under any name, not a table of
// either layout, or encrypted while the data file is plain (its sites would
// land on disk in clear). Marks the sites kept twice. With dry_run, or when
// the merge changes nothing, nothing is written and no copy is kept.
platform::Status MergeIntoDataFile(SiteState& state, const std::string& other,
                                   const MergeOptions& options, MergeOutcome* outcome);

}  // namespace sites
