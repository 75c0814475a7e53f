// The sites of the open data file, one at a time, whatever its layout. A
// DOS file is read and written record by record in place, as it always was;
// a long-field file is held whole in memory (state.long_table) and every
// change puts a new file in place through the work file, as an encrypted
// file's changes do.
#pragma once

#include <functional>

#include "platform/status.h"
#include "sites/site.h"
#include "sites/site_state.h"

namespace sites {

inline Layout LayoutOf(const SiteState& state) { return state.layout; }

// Site n (from 1) into *site; false, *site unchanged, when it cannot be read
// (n outside 1..count, or the read failed). A DOS record lying partly past
// the end of a damaged file reads as its real bytes and spaces.
bool ReadSite(SiteState& state, int n, Site* site);
// Site n as a value; a blank site of the file's layout when it cannot be read.
Site SiteAt(SiteState& state, int n);

// Saves `site` as site n; n == count + 1 adds it at the end. The site takes
// the file's layout: a DOS site's fields are cut at their widths (the entry
// form and the imports check first), a long site keeps its id and created
// time (a new one gets a fresh id and now for both) and its changed time
// becomes now. The count changes at once for a long file and at the next
// reopen for a DOS file, as before.
platform::Status WriteSite(SiteState& state, int n, const Site& site);

// Every site 1..count in order; stops early, with success, when `each`
// returns false; a failed read stops it with that failure. DOS files are read
// a block at a time.
platform::Status ForEachSite(SiteState& state, int count,
                             const std::function<bool(int n, const Site& site)>& each);

// Puts `table` in place as the whole long-field data file (plain or sealed,
// as the file is) through the work file, then makes it the table in memory.
// On failure the file and the table in memory stay as they were.
platform::Status RewriteLongTable(SiteState& state, LongTable table);
// The same for a table already made as bytes (HeldLongTable::CopyInto); on
// return `table` holds whichever table is not the state's.
platform::Status RewriteLongTable(SiteState& state, HeldLongTable& table);
// The same for the table the state holds now, changed in place by the
// caller: on a failure that leaves the old file, `undo` puts the state's
// table back as it was (then the count follows it).
platform::Status RewriteHeldLongTable(SiteState& state, const std::function<void()>& undo);
// A long site's texts wiped and emptied (a sealed file's sites leave no
// copy in freed memory).
void WipeLongSite(LongSite& site);

// Now, as the long layout keeps times (Unix nanoseconds).
LongTime NowForSites();

// Makes `site` one new to the table: a fresh random id (libsodium), and
// `now` as its created and changed time. Fails when there are no random
// numbers.
platform::Status StampNewLongSite(LongSite& site, LongTime now);

}  // namespace sites
