// The output option forms: `printform` chooses the listing's target (text
// file, HTML file or printer, whose port comes from the settings file), and
// `saveasform` asks for the file name, for a listing or for the export.
#pragma once

#include <functional>
#include <memory_resource>
#include <string>

#include "listing/listing_format.h"
#include "listing/listing_state.h"
#include "sites/site_state.h"
#include "ui/ui_context.h"

namespace listing {

// A listing other than the sites' one, in the format asked for.
using ListingText = std::function<std::pmr::string(ListingFormat)>;

// `other`, when given, is written instead of the site listing.
void RunPrintForm(ui::UiContext& ui, sites::SiteState& state, ListingState& listing,
                  const ListingText* other = nullptr);
// Asks for the file of the listing printform chose (a text or HTML file)
// and writes it there.
void RunSaveAsForm(ui::UiContext& ui, sites::SiteState& state, ListingState& listing,
                   const ListingText* other = nullptr);
// The save-as form on its own: the file name typed (kept in the state for
// the next time), in the file system's spelling; empty when the form was
// cancelled or left blank. The form is off the screen when it returns.
std::string AskOutputFileName(ui::UiContext& ui, ListingState& listing);
// The printer device for listings: "LPT" + the PrinterPort text + ":" when it
// reads as 1 to 3, else "LPT1:".
std::string ListingPrinterDevice(const sites::SiteState& state);

}  // namespace listing
