// Open data file: the "Open New Data File" dialog, then the chosen file in
// place of the current one. Returns false when the chosen file could not be
// opened (after the "Error" window): the program then ends. A file in the
// long-field layout is refused with its reason before the current file is
// let go, which then stays open.
#pragma once

#include "app/program.h"
#include "sites/site_state.h"
#include "ui/ui_context.h"

namespace app {

bool OpenOtherDataFile(Program& program);

// The notices about the data file just opened (sites/data_file_warnings.h),
// one "Notice" window each: at start and after Open data file.
void ShowDataFileWarnings(ui::UiContext& ui, const sites::SiteState& state);

}  // namespace app
