// The main menu's Import: the form `importform` (append, replace or cancel),
// the "Import Which File" dialog and the import (sites::ImportTextFile) with
// what it says: how many sites it took, where it stopped at 32,767, a file it
// could not open or read, or the "Error" window for a failed write.
#pragma once

#include <string>

#include "sites/site_state.h"
#include "ui/ui_context.h"

namespace app {

// The form's answer: sites::kImportCancel, kImportAppend or kImportReplace.
int RunImportForm(ui::UiContext& ui);
// Imports `name` in `mode` and reports the outcome.
void ImportTextFile(ui::UiContext& ui, sites::SiteState& state, const std::string& name,
                    int mode);
void RunImportCommand(ui::UiContext& ui, sites::SiteState& state);

}  // namespace app
