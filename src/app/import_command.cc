#include "app/import_command.h"

#include <algorithm>
#include <optional>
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

// A message window as tall and wide as its lines need (from the size of
// old, `rows` x 30 or more), the key line last.
void ShowLines(ui::UiContext& ui, const std::string& title, int min_rows, int min_cols,
               const std::vector<std::string>& lines) {
  constexpr int kWidest = 76;
  int cols = min_cols;
  for (const std::string& line : lines) cols = std::max(cols, static_cast<int>(line.size()) + 4);
  cols = std::min(cols, kWidest);
  const int rows = std::max(min_rows, static_cast<int>(lines.size()) + 3);
  ui::MessageWindow window(ui, rows, cols, title);
  int row = 2;
  for (const std::string& line : lines) window.WriteCentred(row++, line);
  window.WriteCentred(row, ui::kPressAnyKey);
  window.WaitAnyKey();
}

void ShowImportComplete(ui::UiContext& ui, const sites::ImportResult& result) {
  // The window of old, 5 x 30, holds the count and the key line; what else
  // there is to say makes it taller (and wider) as needed.
  std::vector<std::string> lines = {"Imported " + ui::SignedNumber(result.imported) + " records."};
  if (result.stopped_at_limit) lines.push_back("Table full: stopped at 32,767");
  const auto count = [&](const char* what, int n) {
    if (n > 0) lines.push_back(what + ui::SignedNumber(n));
  };
  count("Fields with ? for unknown characters:", result.tally.changed_fields);
  count("Sites with a field cut short:", result.tally.cut_sites);
  count("Sites already there, left out:", result.tally.duplicates);
  count("Entries without an address, left out:", result.tally.no_address);
  if (!result.kept_copy.empty()) {
    lines.push_back("The old sites are kept in " + platform::FileNameForDisplay(result.kept_copy));
  }
  ShowLines(ui, "Import Complete!", 5, 30, lines);
}

// The file's name with what the import found in it, in the "Notice" window
// (4 x 40, or wider for a long name): nothing was changed.
void ShowNothingImported(ui::UiContext& ui, const std::string& name, const char* found) {
  ShowLines(ui, "Notice", 4, 40,
            {platform::FileNameForDisplay(name) + found + "; nothing was changed"});
}

}  // namespace

int RunImportForm(ui::UiContext& ui) {
  return ui::RunChoiceForm(ui, {ui::kFormImport, "importform", 8, 45, false},
                           {{tk::kEvCancel, sites::kImportCancel},
                            {ui::kCmdImportAppend, sites::kImportAppend},
                            {ui::kCmdImportReplace, sites::kImportReplace}});
}

std::optional<sites::TextReading> RunReadingForm(ui::UiContext& ui, const std::string& name) {
  constexpr int kCancel = 0;
  constexpr int kUtf8 = 1;
  constexpr int kDos = 2;
  const std::string shown = platform::FileNameForDisplay(name);
  const int answer = ui::RunChoiceForm(
      ui, {ui::kFormReading, "readingform", 9, 56, false, shown, 2},
      {{tk::kEvCancel, kCancel}, {ui::kCmdReadAsUtf8, kUtf8}, {ui::kCmdReadAsDos, kDos}});
  if (answer == kUtf8) return sites::TextReading::kUtf8;
  if (answer == kDos) return sites::TextReading::kDos;
  return std::nullopt;
}

void ImportTextFile(ui::UiContext& ui, sites::SiteState& state, const std::string& name, int mode) {
  if (mode != sites::kImportAppend && mode != sites::kImportReplace) return;
  const sites::ImportResult result =
      sites::ImportTextFile(state, name, mode, [&] { return RunReadingForm(ui, name); });
  switch (result.outcome) {
    case sites::ImportResult::Outcome::kNoBackup:
      ui::ReportBackupFailure(ui, result.backup, "imported");
      return;
    case sites::ImportResult::Outcome::kUnreadable:
      ui::ShowMessage(ui, 6, 60, "Error", 3,
                      "Error in opening file " + platform::FileNameForDisplay(name));
      return;
    case sites::ImportResult::Outcome::kRefused: ShowLines(ui, "Error", 6, 60, result.refusal); return;
    case sites::ImportResult::Outcome::kNotText:
      ShowNothingImported(ui, name, " is not a text file");
      return;
    case sites::ImportResult::Outcome::kNoSites:
      ShowNothingImported(ui, name, " holds no sites");
      return;
    case sites::ImportResult::Outcome::kCancelled: return;
    case sites::ImportResult::Outcome::kDone: break;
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
