#include "ui/write_error.h"

#include "ui/message_window.h"

namespace ui {

bool ReportWriteFailure(UiContext& ui, const platform::Status& status) {
  if (status.ok()) return true;
  ShowError(ui, "Could not save the change: " + status.message());
  return false;
}

}  // namespace ui
