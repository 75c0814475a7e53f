// What a merge of two tables did to the data file's table, for the
// completion window, the command line's report and the dry run.
#pragma once

#include <string>
#include <vector>

namespace sites {

struct MergeSummary {
  int added = 0;       // sites the data file did not have
  int changed = 0;     // sites the other file's version replaced
  int deleted = 0;     // sites the other file deleted
  int kept_twice = 0;  // DOS sites both files changed apart: both kept, marked
  // One line each (UTF-8, the site's name first) for the sites a choice was
  // made for: both versions changed and the newer kept, a change kept over
  // a deletion, or a site kept twice.
  std::vector<std::string> notes;

  bool operator==(const MergeSummary&) const = default;
};

// "2 added, 1 changed, 0 deleted, 1 kept twice".
std::string SummaryCounts(const MergeSummary& summary);

}  // namespace sites
