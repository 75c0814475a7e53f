// Import from a text file of six lines per site: the form `importform`
// (append, replace or cancel), the "Import Which File" dialog and the import
// itself. A replacing import builds the new table as the work file and puts
// it in place only when complete; an import stops at 32,767 sites and says
// how many it took; a failed write shows the "Error" window.
#pragma once

#include <string>

#include "sites/site_state.h"
#include "ui/ui_context.h"

namespace sites {

inline constexpr int kImportCancel = 1;
inline constexpr int kImportAppend = 2;
inline constexpr int kImportReplace = 3;

int RunImportForm(ui::UiContext& ui);
void ImportTextFile(ui::UiContext& ui, SiteState& state, const std::string& name, int mode);
// The main menu's Import.
void RunImportCommand(ui::UiContext& ui, SiteState& state);

}  // namespace sites
