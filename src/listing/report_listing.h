// The password report as a listing, in the three listing formats: a title,
// the summary, why breaches were not checked (when they were not), and one
// line per finding. No password is in it. Lines end in CR LF. A long-field
// file's report is encoded as its site listing is (write_listing.h): the
// text file and the HTML page in UTF-8, the printer's in code page 437.
#pragma once

#include <memory_resource>
#include <string>

#include "listing/listing_format.h"
#include "listing/password_report.h"

namespace listing {

// In the memory of the report's lines (the site memory), as they are.
std::pmr::string ReportListingText(ListingFormat format, const PasswordReport& report);

// A line of the report in code page 437, for a list or a printer that shows
// nothing else: a DOS file's line as it is, a long-field file's with '?' for
// each character code page 437 lacks (a wide one keeps its two columns).
std::pmr::string ReportLineInCp437(const PasswordReport& report, const ReportLine& line);

}  // namespace listing
