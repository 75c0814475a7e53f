// Writes a listing of the sites (the marked ones when any is marked) as
// "textfile", "prn" or "html" to a file or printer device, with the progress
// window "Now Printing to <target>" shown meanwhile. The target goes through
// the program's output path (platform/output_file.h): an existing file is
// replaced only once the listing is complete, the result is mode 0600 and
// the open data file is never a target. The exact names "LPT1:" to "LPT3:"
// are printers, reached by `routes`; other printer port names fail; any
// other target is a file. Any failure is shown in the "Error" window.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "listing/listing_format.h"
#include "platform/printer.h"
#include "sites/site_state.h"
#include "ui/ui_context.h"

namespace listing {

void WriteListing(ui::UiContext& ui, sites::SiteState& state, std::string_view format,
                  const std::string& target,
                  const platform::PrinterRoutes& routes = platform::PrinterRoutes());

// Another listing through the same path, window and messages: `text` gives
// its whole text in the format asked for (nothing is written for a format
// name that is none of the three).
void WriteListingText(ui::UiContext& ui, sites::SiteState& state, std::string_view format,
                      const std::string& target, const platform::PrinterRoutes& routes,
                      const std::function<std::string(ListingFormat)>& text);

}  // namespace listing
