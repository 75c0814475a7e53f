// A data-changing operation that could not be completed tells the user in
// the "Error" window; the data file keeps its last good contents.
#pragma once

#include "platform/status.h"
#include "ui/ui_context.h"

namespace ui {

// Shows "Could not save the change: <reason>" unless status is ok.
// Returns status.ok().
bool ReportWriteFailure(UiContext& ui, const platform::Status& status);

}  // namespace ui
