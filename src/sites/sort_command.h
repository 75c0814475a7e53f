// Sorting the site table: a DOS file by the whole record (see sort_order.h),
// a long-field file by its names (long_sort_order.h). The sorted
// table replaces the data file through the work file, so an interrupted sort
// leaves the old table whole. Marks stay on their record numbers.
#pragma once

#include "platform/status.h"
#include "sites/site_state.h"

namespace sites {

// Sorts the data file; afterwards it is open and the count is current.
platform::Status SortDataFile(SiteState& state);

}  // namespace sites
