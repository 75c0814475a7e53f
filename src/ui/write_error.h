// A data-changing operation that could not be completed tells the user in
// the "Error" window; the data file keeps its last good contents.
#pragma once

#include <string_view>

#include "platform/status.h"
#include "ui/ui_context.h"

namespace ui {

// Shows "Could not save the change: <reason>" unless status is ok.
// Returns status.ok().
bool ReportWriteFailure(UiContext& ui, const platform::Status& status);

// Shows "The backup could not be made, so nothing was <what>:" and the
// reason (the backup's name and why) unless status is ok. Returns
// status.ok(): the operation the backup protects goes ahead only then.
bool ReportBackupFailure(UiContext& ui, const platform::Status& status, std::string_view what);

}  // namespace ui
