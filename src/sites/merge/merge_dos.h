// Merging DOS tables, which have no ids and no times: a site is known by
// its name, address and user name. Sites equal in all their bytes are one
// site. Where the two files hold different versions of a site, both are
// kept and marked, so that nothing is lost and the user decides. With the
// common ancestor (a git merge) a change or deletion made on one side only
// is taken cleanly; without it a site only one file has is kept.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sites/merge/merge_summary.h"

namespace sites {

struct DosMerge {
  // The merged table, each record where it lies in one of the tables
  // merged (valid while they are): no copy of the table is made until it is
  // written.
  std::vector<const uint8_t*> records;
  std::vector<int> marked;  // the numbers (from 1) of the sites kept twice
  MergeSummary summary;
};

// Merges the records of `theirs` into those of `ours` (each a run of whole
// records; `base` the ancestor's, or null): ours' records in their order,
// then those only theirs has, in theirs' order. The summary counts against
// `ours`. The caller keeps the result within 32,767 records.
DosMerge MergeDosTables(std::span<const uint8_t> ours, std::span<const uint8_t> theirs,
                        const std::span<const uint8_t>* base);

}  // namespace sites
