#include "ui/write_error.h"

#include <string>

#include "ui/message_window.h"

namespace ui {

bool ReportWriteFailure(UiContext& ui, const platform::Status& status) {
  if (status.ok()) return true;
  ShowError(ui, "Could not save the change: " + status.message());
  return false;
}

bool ReportBackupFailure(UiContext& ui, const platform::Status& status, std::string_view what) {
  if (status.ok()) return true;
  ShowFailure(ui, "The backup could not be made, so nothing was " + std::string(what) + ":",
              status.message());
  return false;
}

}  // namespace ui
