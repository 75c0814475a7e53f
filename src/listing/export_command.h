// Export as the save-as form asks for it (sites::WriteExport): an existing
// file is replaced, appended to (before a final Ctrl-Z) or left alone, as the
// overwrite prompt `fileexists` is answered; a failure is shown in the
// "Error" window.
#pragma once

#include <string>

#include "sites/site_state.h"
#include "ui/ui_context.h"

namespace listing {

inline constexpr int kOverwriteCancel = 1;
inline constexpr int kOverwriteReplace = 2;
inline constexpr int kOverwriteAppend = 3;

int RunOverwritePrompt(ui::UiContext& ui);
void ExportTextFile(ui::UiContext& ui, sites::SiteState& state, const std::string& name);

}  // namespace listing
