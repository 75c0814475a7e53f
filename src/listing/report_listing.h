// The password report as a listing, in the three listing formats: a title,
// the summary, why breaches were not checked (when they were not), and one
// line per finding. No password is in it. Lines end in CR LF.
#pragma once

#include <string>

#include "listing/listing_format.h"
#include "listing/password_report.h"

namespace listing {

std::string ReportListingText(ListingFormat format, const PasswordReport& report);

}  // namespace listing
