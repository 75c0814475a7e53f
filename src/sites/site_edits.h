// The two changes the entry form saves, each one rewrite of the whole table
// (see data_file.h), so that a failure leaves the old table whole.
#pragma once

#include "platform/status.h"
#include "sites/site.h"
#include "sites/site_state.h"

namespace sites {

// Writes `site` over site `record`. A number outside the table saves
// nothing and succeeds. On a DOS file the site's fields are cut at their
// widths (the form checks first). On a long-field file the site keeps its id
// and created time and its changed time becomes now; a DOS site given to a
// long file comes over exactly (layout_conversion.h). Text that is no long
// field's text (long_table.h CheckLongText) is refused, kRefused, naming the
// field, and nothing is written.
platform::Status SaveEditedSite(SiteState& state, int record, const Site& site);
// The same for the site in the record buffer.
platform::Status SaveEditedSite(SiteState& state, int record);

// Adds `site` and sorts the table (sort_command.h's order for the file's
// layout), after a recount; a full table (32,767 sites) refuses it. A long
// site gets a fresh id and now as its created and changed time; its text is
// checked as above.
platform::Status AddSite(SiteState& state, const Site& site);
// The same for the site in the record buffer.
platform::Status AddSite(SiteState& state);

}  // namespace sites
