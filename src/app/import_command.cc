#include "app/import_command.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "sites/import.h"
#include "toolkit/events.h"
#include "toolkit/file_dialog.h"
#include "ui/choice_form.h"
#include "ui/commands.h"
#include "ui/format.h"
#include "ui/message_window.h"
#include "ui/write_error.h"

namespace app {

namespace {

void ShowImportComplete(ui::UiContext& ui, const sites::ImportResult& result) {
  // The window of old, 5 x 30, holds the count and the key line; what else
  // there is to say makes it taller (and wider) as needed.
  std::vector<std::string> lines = {"Imported " + ui::SignedNumber(result.imported) + " records."};
  if (result.stopped_at_limit) lines.push_back("Table full: stopped at 32,767");
  if (result.tally.changed_fields > 0) {
    lines.push_back("Fields with ? for unknown characters:" +
                    ui::SignedNumber(result.tally.changed_fields));
  }
  if (result.tally.cut_sites > 0) {
    lines.push_back("Sites with a field cut short:" + ui::SignedNumber(result.tally.cut_sites));
  }
  int cols = 30;
  for (const std::string& line : lines) cols = std::max(cols, static_cast<int>(line.size()) + 4);
  const int rows = std::max(5, static_cast<int>(lines.size()) + 3);
  ui::MessageWindow window(ui, rows, cols, "Import Complete!");
  int row = 2;
  for (const std::string& line : lines) window.WriteCentred(row++, line);
  window.WriteCentred(row, ui::kPressAnyKey);
  window.WaitAnyKey();
}

void ShowRefusal(ui::UiContext& ui, const std::vector<std::string>& lines) {
  ui::MessageWindow window(ui, 6, 60, "Error");
  int row = 2;
  for (const std::string& line : lines) window.WriteCentred(row++, line);
  window.WriteCentred(row, ui::kPressAnyKey);
  window.WaitAnyKey();
}

}  // namespace

int RunImportForm(ui::UiContext& ui) {
  return ui::RunChoiceForm(ui, {ui::kFormImport, "importform", 8, 45, false},
                           {{tk::kEvCancel, sites::kImportCancel},
                            {ui::kCmdImportAppend, sites::kImportAppend},
                            {ui::kCmdImportReplace, sites::kImportReplace}});
}

void ImportTextFile(ui::UiContext& ui, sites::SiteState& state, const std::string& name,
                    int mode) {
  if (mode != sites::kImportAppend && mode != sites::kImportReplace) return;
  const sites::ImportResult result = sites::ImportTextFile(state, name, mode);
  switch (result.outcome) {
    case sites::ImportResult::Outcome::kNoBackup:
      ui::ReportBackupFailure(ui, result.backup, "imported");
      return;
    case sites::ImportResult::Outcome::kUnreadable:
      ui::ShowMessage(ui, 6, 60, "Error", 3,
                      "Error in opening file " + platform::FileNameForDisplay(name));
      return;
    case sites::ImportResult::Outcome::kRefused:
      ShowRefusal(ui, result.refusal);
      return;
    case sites::ImportResult::Outcome::kDone:
      break;
  }
  if (!ui::ReportWriteFailure(ui, result.status)) return;
  ShowImportComplete(ui, result);
}

void RunImportCommand(ui::UiContext& ui, sites::SiteState& state) {
  const int mode = RunImportForm(ui);
  if (mode == sites::kImportCancel) return;
  const std::string name =
      tk::RunFileOpenDialog(ui.tk, "Import Which File", "*.TXT", ui.file_dialog_settings);
  if (!name.empty()) ImportTextFile(ui, state, name, mode);
  state.ShowSiteCount();
}

}  // namespace app
