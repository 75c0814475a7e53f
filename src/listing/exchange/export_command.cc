#include "listing/exchange/export_command.h"

#include <string>

#include "listing/output_forms.h"
#include "platform/output_file.h"
#include "platform/text_files.h"
#include "sites/exchange/export.h"
#include "toolkit/screen/events.h"
#include "ui/choice_form.h"
#include "ui/commands.h"
#include "ui/message_window.h"

namespace listing {

namespace {

constexpr char kFailureHeadline[] = "The sites could not be exported:";

}  // namespace

int RunOverwritePrompt(ui::UiContext& ui) {
  return ui::RunChoiceForm(ui, {ui::kFormFileExists, "fileexists", 4, 40, false},
                           {{tk::kEvCancel, kOverwriteCancel},
                            {ui::kCmdOverwriteReplace, kOverwriteReplace},
                            {ui::kCmdOverwriteAppend, kOverwriteAppend}});
}

void ExportTextFile(ui::UiContext& ui, sites::SiteState& state, const std::string& name) {
  platform::OutputMode mode = platform::OutputMode::kReplace;
  // Refused before the question, which would only ask how to do what will
  // not be done.
  if (const platform::Status refused = platform::CheckNotTheDataFile(name, state.data_file.get());
      !refused.ok()) {
    ui::ShowFailure(ui, kFailureHeadline, refused.message());
    return;
  }
  bool exists = false;
  if (const platform::Status checked = platform::CheckRegularFile(name, &exists); !checked.ok()) {
    ui::ShowFailure(ui, kFailureHeadline, checked.message());
    return;
  }
  if (exists) {
    switch (RunOverwritePrompt(ui)) {
      case kOverwriteReplace: break;
      case kOverwriteAppend: mode = platform::OutputMode::kAppendBeforeCtrlZ; break;
      default: return;
    }
  }
  // An export the user believes made but which is missing or cut short
  // would lose sites once they are deleted here, so a failure is shown.
  const platform::Status written = sites::WriteExport(state, name, mode);
  if (!written.ok()) ui::ShowFailure(ui, kFailureHeadline, written.message());
}

void RunExportCommand(ui::UiContext& ui, sites::SiteState& state, ListingState& listing) {
  const std::string name = AskOutputFileName(ui, listing);
  if (!name.empty()) ExportTextFile(ui, state, name);
}

}  // namespace listing
