// The main menu's Export: the save-as form asks for the file's name, then
// the sites are exported (sites::WriteExport): an existing file is replaced,
// appended to (before a final Ctrl-Z) or left alone, as the overwrite prompt
// `fileexists` is answered; a failure is shown in the "Error" window.
#pragma once

#include <string>

#include "listing/listing_state.h"
#include "sites/site_state.h"
#include "ui/ui_context.h"

namespace listing {

inline constexpr int kOverwriteCancel = 1;
inline constexpr int kOverwriteReplace = 2;
inline constexpr int kOverwriteAppend = 3;

int RunOverwritePrompt(ui::UiContext& ui);
void ExportTextFile(ui::UiContext& ui, sites::SiteState& state, const std::string& name);
// The save-as form (its name kept in `listing`), then ExportTextFile.
void RunExportCommand(ui::UiContext& ui, sites::SiteState& state, ListingState& listing);

}  // namespace listing
