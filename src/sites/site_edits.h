// The two changes the entry form saves, each one rewrite of the whole table
// (see data_file.h), so that a failure leaves the old table whole.
#pragma once

#include "platform/status.h"
#include "sites/site_state.h"

namespace sites {

// Writes the site in the record buffer over record `record`. A number
// outside the table saves nothing and succeeds.
platform::Status SaveEditedSite(SiteState& state, int record);

// Adds the site in the record buffer and sorts the table, after a recount;
// a full table (32,767 sites) refuses it.
platform::Status AddSite(SiteState& state);

}  // namespace sites
