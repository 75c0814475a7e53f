// What the user must know about a data file before changing it: things a
// change cannot keep. A file with more than one name (hard links) is
// rewritten under this name only, so the other names keep the old table; a
// file whose length is not a whole number of sites loses (or has padded)
// the bytes past the last whole site at the first change, so the whole file
// is kept first.
#pragma once

#include <string>
#include <vector>

#include "platform/status.h"
#include "sites/site_state.h"

namespace sites {

// Bytes past the last whole site of the open data file; 0 for a sealed one.
uint64_t BytesPastLastSite(const SiteState& state);

// The notices for the open data file, in words for the user; none for a
// file with one name and whole sites.
std::vector<std::string> DataFileWarnings(const SiteState& state);

// Before a change of a file with bytes past its last whole site: the whole
// file as it lies on the disk kept as the recovery copy (backup.h), once,
// since the change leaves whole sites. A failure means there is no copy and
// the change must not go ahead; nothing to do succeeds at once.
platform::Status KeepFileBeforeFirstChange(SiteState& state);

// After a rewrite: tells the user, once per run, what of the file's owner,
// group, mode and attributes the new file could not keep.
void TellWhatWasNotKept(SiteState& state);

}  // namespace sites
