#include "listing/export_command.h"

#include <string>

#include "platform/text_files.h"
#include "sites/export.h"
#include "toolkit/events.h"
#include "ui/choice_form.h"
#include "ui/commands.h"
#include "ui/message_window.h"

namespace listing {

namespace {

// The "Error" window with the reason on a line of its own; a reason wider
// than the window keeps its start.
void ShowExportFailure(ui::UiContext& ui, const platform::Status& status) {
  constexpr int kCols = 60;
  std::string reason = status.message();
  if (reason.size() > kCols) reason.resize(kCols);
  ui::MessageWindow window(ui, 6, kCols, "Error");
  window.WriteCentred(2, "The sites could not be exported:");
  window.WriteCentred(3, reason);
  window.WriteCentred(4, ui::kPressAnyKey);
  window.WaitAnyKey();
}

}  // namespace

int RunOverwritePrompt(ui::UiContext& ui) {
  return ui::RunChoiceForm(ui, {ui::kFormFileExists, "fileexists", 4, 40, false},
                           {{tk::kEvCancel, kOverwriteCancel},
                            {ui::kCmdOverwriteReplace, kOverwriteReplace},
                            {ui::kCmdOverwriteAppend, kOverwriteAppend}});
}

void ExportTextFile(ui::UiContext& ui, sites::SiteState& state, const std::string& name) {
  platform::OutputMode mode = platform::OutputMode::kCreate;
  if (platform::IsRegularFile(name)) {
    switch (RunOverwritePrompt(ui)) {
      case kOverwriteReplace: break;
      case kOverwriteAppend: mode = platform::OutputMode::kAppendBeforeCtrlZ; break;
      default: return;
    }
  }
  // An export the user believes made but which is missing or cut short
  // would lose sites once they are deleted here, so a failure is shown.
  const platform::Status written = sites::WriteExport(state, name, mode);
  if (!written.ok()) ShowExportFailure(ui, written);
}

}  // namespace listing
