// The sites a listing takes, read from the data file: the marked ones when
// any record is marked, otherwise every record, always in ascending record
// number order.
#pragma once

#include <functional>

#include "sites/site_record.h"
#include "sites/site_state.h"

namespace listing {

// Calls `each` with every site taken, in order. The file is read in large
// blocks, so a listing of thousands of sites does not cost one system call
// per site; a block that cannot be read is read again record by record with
// sites::ReadRecord, whose failed reads leave the record buffer as it was.
// Afterwards the record buffer holds the last site taken, as it would after
// reading each site with ReadRecord.
void ForEachListedSite(sites::SiteState& state,
                       const std::function<void(const sites::SiteRecord&)>& each);
// The same with each site's record number.
void ForEachListedSite(sites::SiteState& state,
                       const std::function<void(int record, const sites::SiteRecord&)>& each);

}  // namespace listing
