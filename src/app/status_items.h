// The two status-line items the program writes itself, straight onto row 25:
// "Data File: NAME.EXT" from column 21 and "Number of sites: N" from column
// 45, in black on light grey. Each clears its columns first, so no character
// of a longer old value is left behind.
#pragma once

#include <string>
#include <string_view>

#include "sites/site_state.h"
#include "toolkit/toolkit.h"
#include "ui/ui_context.h"

namespace app {

// The data-file name as the status line shows it: in CP437 (a character it
// lacks as '?'), upper-cased, spaces removed, a drive ("C:") taken off, cut
// after the last '\' or '/'.
std::string FileNamePart(std::string_view data_file_name);

void ShowDataFileItem(tk::Toolkit& toolkit, const sites::SiteState& state);
void ShowSiteCountItem(tk::Toolkit& toolkit, const sites::SiteState& state);
// Loads status line 1 (STATUS) and shows it; a load failure ends the program.
void StatusLineInit(ui::UiContext& ui);

}  // namespace app
