// Writes a listing of the sites (the marked ones when any is marked) as
// "textfile", "prn" or "html" to a file or printer device, with the progress
// window "Now Printing to <target>" shown meanwhile. An existing file is
// replaced. Files it creates are mode 0600. The exact names "LPT1:" to
// "LPT3:" are printers, reached by `routes`; any other target is a file.
// A target that cannot be opened gets nothing, without a message.
#pragma once

#include <string>
#include <string_view>

#include "platform/printer.h"
#include "sites/site_state.h"
#include "ui/ui_context.h"

namespace listing {

void WriteListing(ui::UiContext& ui, sites::SiteState& state, std::string_view format,
                  const std::string& target,
                  const platform::PrinterRoutes& routes = platform::PrinterRoutes());

}  // namespace listing
