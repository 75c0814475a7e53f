// Merging long-field tables: sites are matched by their ids. Where the two
// versions of a site differ, the one changed later wins (a tombstone counts
// as a change at its deletion time), so that a site deleted on one machine
// is not brought back by the other unless it was changed there afterwards.
// Equal times decide by the texts, so that merging A into B and B into A
// give the same table. With the common ancestor (a git merge) a change made
// on one side only is taken whatever the clocks say.
#pragma once

#include <vector>

#include "platform/status.h"
#include "sites/long_layout/held_long_table.h"
#include "sites/long_layout/long_table.h"
#include "sites/merge/merge_summary.h"

namespace sites {

// Merges `theirs` into `ours` (and `base`, the common ancestor, when not
// null) into *merged: ours' sites in their order, then the sites only
// theirs has, in theirs' order; the tombstones of both, less those of
// surviving sites, the oldest dropped beyond the layout's limit. Each site
// is copied as its bytes from the table that holds the winning version.
// The summary counts against `ours`. Fails (kRefused, nothing made) when
// the merged table would hold more than 32,767 sites.
platform::Status MergeLongTables(const LongTableView& ours, const LongTableView& theirs,
                                 const LongTableView* base, HeldLongTable* merged,
                                 MergeSummary* summary);

// Gives each site of `converted` (DOS sites just turned into long ones,
// with fresh ids) not adopted yet the id and times of a site of `known`
// with the same six texts, so that a site both files hold is one site in
// the merge; (*adopted)[i] tells site i has them. Each site of `known`
// lends its id once, and an id is never used twice in `converted`.
void AdoptKnownIds(const LongTableView& known, LongTable* converted, std::vector<bool>* adopted);

}  // namespace sites
