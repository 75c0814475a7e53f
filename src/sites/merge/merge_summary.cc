/*
 * Formats a merge's four counts as one line, zeros included; the notes are left out.
 */
#include "sites/merge/merge_summary.h"

namespace sites {

std::string SummaryCounts(const MergeSummary& summary) {
  return std::to_string(summary.added) + " added, " + std::to_string(summary.changed) +
         " changed, " + std::to_string(summary.deleted) + " deleted, " +
         std::to_string(summary.kept_twice) + " kept twice";
}

}  // namespace sites
