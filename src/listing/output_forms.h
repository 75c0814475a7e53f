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
// What the save-as form's file name is for: the listing printform chose (a
// text or HTML file), or the main menu's Export.
enum class SaveAsPurpose { kListing, kExport };
void RunSaveAsForm(ui::UiContext& ui, sites::SiteState& state, ListingState& listing,
                   SaveAsPurpose purpose, const ListingText* other = nullptr);
// The printer device for listings: "LPT" + the PrinterPort text + ":" when it
// reads as 1 to 3, else "LPT1:".
std::string ListingPrinterDevice(const sites::SiteState& state);

}  // namespace listing
