// A long-field site's two times as the screens show them: local time to the
// minute, "Created: 2026-12-31 10:15  Changed: 2026-12-31 10:42".
#pragma once

#include <string>

#include "sites/long_layout/long_table.h"

namespace view {

// The time as "YYYY-MM-DD HH:MM" in the local time zone; "-" for a time
// the site does not have yet (0) or one the system cannot put in local time.
std::string LocalMinute(sites::LongTime time);

std::string SiteTimesLine(sites::LongTime created, sites::LongTime changed);

}  // namespace view
