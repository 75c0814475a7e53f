// The sites a listing takes: the marked ones when any site is marked,
// otherwise every site, always in ascending site number order. A DOS file's
// sites are read from the data file as records; a long-field file's are
// those of the table in memory.
#pragma once

#include <functional>

#include "sites/site_record.h"
#include "sites/site_state.h"

namespace listing {

// DOS files: calls `each` with every site taken, in order (nothing at all
// for a long-field file, whose bytes are no records). The file is read in large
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

// Long-field files: calls `each` with every site taken from state.long_table
// and its number, in order; the record buffer is left as it is.
void ForEachListedLongSite(const sites::SiteState& state,
                           const std::function<void(int n, const sites::LongSiteView&)>& each);

}  // namespace listing
