// Merging another copy of the table into the data file at the three table
// sizes, half of the other copy's sites changed: a long-field table merged
// by ids with --merge (the old table kept first), and a DOS table merged
// three-way as git's driver merges it.
#pragma once

namespace bench {

void RegisterMergeBenchmarks();

}  // namespace bench
