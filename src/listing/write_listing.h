// Writes a listing of the sites (the marked ones when any is marked) as a
// text file, a printer listing or an HTML page to a file or printer device,
// with the progress window "Now Printing to <target>" shown meanwhile. The
// target goes through the program's output path (platform/output_file.h):
// an existing file is replaced only once the listing is complete, the result
// is mode 0600 and the open data file is never a target. The exact names
// "LPT1:" to "LPT3:" are printers, reached by `routes`; other printer port
// names fail; any other target is a file. Any failure is shown in the
// "Error" window.
//
// A DOS file's listing is code page 437 text, the text file in the form the
// TextFiles setting asks for. A long-field file's is written in each
// format's own encoding: the text file in UTF-8 (its lines ending in LF when
// TextFiles asks for UTF-8, else CR LF), the printer listing in code page
// 437 ('?' for what it lacks), the HTML page in UTF-8.
#pragma once

#include <functional>
#include <memory_resource>
#include <string>
#include <string_view>

#include "listing/listing_format.h"
#include "platform/printer.h"
#include "sites/site_state.h"
#include "ui/ui_context.h"

namespace listing {

void WriteListing(ui::UiContext& ui, sites::SiteState& state, ListingFormat format,
                  const std::string& target,
                  const platform::PrinterRoutes& routes = platform::PrinterRoutes());
// The same by the format's name ("textfile", "prn" or "html",
// ParseListingFormat): any other name opens the target, so emptying a file,
// and writes nothing to it.
void WriteListing(ui::UiContext& ui, sites::SiteState& state, std::string_view format,
                  const std::string& target,
                  const platform::PrinterRoutes& routes = platform::PrinterRoutes());

// Another listing through the same path, window and messages: `text` gives
// its whole text in the format asked for, encoded as the sites' listing of
// the open file is (see above).
void WriteListingText(ui::UiContext& ui, sites::SiteState& state, ListingFormat format,
                      const std::string& target, const platform::PrinterRoutes& routes,
                      const std::function<std::pmr::string(ListingFormat)>& text);
// By the format's name, as WriteListing.
void WriteListingText(ui::UiContext& ui, sites::SiteState& state, std::string_view format,
                      const std::string& target, const platform::PrinterRoutes& routes,
                      const std::function<std::pmr::string(ListingFormat)>& text);

}  // namespace listing
