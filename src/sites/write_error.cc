#include "sites/write_error.h"

#include "ui/message_window.h"

namespace sites {

bool ReportWriteFailure(ui::UiContext& ui, const platform::Status& status) {
  if (status.ok()) return true;
  ui::ShowError(ui, "Could not save the change: " + status.message());
  return false;
}

}  // namespace sites
