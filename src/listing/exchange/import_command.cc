#include "listing/exchange/import_command.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "sites/exchange/import.h"
#include "sites/site_table.h"
#include "toolkit/dialogs/file_dialog.h"
#include "toolkit/screen/events.h"
#include "toolkit/screen/keys.h"
#include "ui/choice_form.h"
#include "ui/commands.h"
#include "ui/format.h"
#include "ui/message_window.h"
#include "ui/modal_form.h"
#include "ui/write_error.h"

namespace listing {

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
  if (result.turned_long) lines.push_back("The data file is now in the long-field layout");
  if (!result.kept_copy.empty()) {
    lines.push_back(
        (result.turned_long ? "The DOS file is kept in " : "The old sites are kept in ") +
        platform::FileNameForDisplay(result.kept_copy));
  }
  ShowLines(ui, "Import Complete!", 5, 30, lines);
}

// The file's name with what the import found in it, in the "Notice" window
// (4 x 40, or wider for a long name): nothing was changed.
void ShowNothingImported(ui::UiContext& ui, const std::string& name, const char* found) {
  ShowLines(ui, "Notice", 4, 40,
            {platform::FileNameForDisplay(name) + found + "; nothing was changed"});
}

// The misfit form's page: rows kFirstRow .. kFirstRow + kPageRows - 1.
constexpr int kCountRow = 1;
constexpr int kFirstRow = 3;
constexpr int kPageRows = 12;
constexpr int kWhereRow = 15;

// A name column, then what of the site does not fit.
constexpr int kNameCells = 22;

void DrawMisfitPage(tk::Form& form, const std::vector<sites::ImportMisfit>& misfits, int top) {
  const int width = form.cols() - 4;
  for (int i = 0; i < kPageRows; ++i) {
    const size_t n = static_cast<size_t>(top) + static_cast<size_t>(i);
    const int row = kFirstRow + i;
    if (n >= misfits.size()) {
      form.WriteFittedCp437(row, 3, width, "");
      continue;
    }
    const sites::ImportMisfit& misfit = misfits[n];
    form.WriteFittedUtf8(row, 3, kNameCells, misfit.name.empty() ? "(no name)" : misfit.name);
    form.WriteFittedCp437(row, 3 + kNameCells, 2, "");
    form.WriteFittedCp437(row, 5 + kNameCells, width - kNameCells - 2,
                          sites::DescribeImportMisfit(misfit.fields));
  }
  const int count = static_cast<int>(misfits.size());
  std::string where;
  if (count > kPageRows) {
    where = "Sites " + std::to_string(top + 1) + " to " +
            std::to_string(std::min(top + kPageRows, count)) + " of " + std::to_string(count) +
            "; Up, Down, PgUp, PgDn show more";
  }
  form.WriteFittedCp437(kWhereRow, 3, width, where);
}

}  // namespace

sites::ImportMode RunImportForm(ui::UiContext& ui) {
  return static_cast<sites::ImportMode>(
      ui::RunChoiceForm(ui, {ui::kFormImport, "importform", 8, 45, false},
                        {{tk::kEvCancel, static_cast<int>(sites::ImportMode::kCancel)},
                         {ui::kCmdImportAppend, static_cast<int>(sites::ImportMode::kAppend)},
                         {ui::kCmdImportReplace, static_cast<int>(sites::ImportMode::kReplace)}}));
}

sites::MisfitAnswer RunMisfitForm(ui::UiContext& ui, const std::string& name,
                                  const std::vector<sites::ImportMisfit>& misfits) {
  const int count = static_cast<int>(misfits.size());
  const int last_top = std::max(0, count - kPageRows);
  int top = 0;
  sites::MisfitAnswer answer = sites::MisfitAnswer::kCancel;
  ui::FormRun run;
  run.number = ui::kFormMisfits;
  run.name = "misfitform";
  run.max_rows = 21;
  run.max_cols = 78;
  run.setup = [&](tk::Form& form) {
    form.WriteFittedCp437(kCountRow, 3, form.cols() - 4,
                          std::to_string(count) + (count == 1 ? " site of " : " sites of ") +
                              platform::FileNameForDisplay(name) + (count == 1 ? " does" : " do") +
                              " not fit this DOS data file:");
    DrawMisfitPage(form, misfits, top);
  };
  run.on_event = [&](const tk::Event& event, tk::Form& form) {
    // No default answer: each of the three changes much, or nothing.
    if (event.key == tk::kKeyEnter) return ui::FormStep::kContinue;
    switch (event.code) {
      case ui::kCmdMisfitsLong:
        answer = sites::MisfitAnswer::kTurnLong;
        return ui::FormStep::kClose;
      case ui::kCmdMisfitsCut: answer = sites::MisfitAnswer::kCut; return ui::FormStep::kClose;
      case tk::kEvCancel: answer = sites::MisfitAnswer::kCancel; return ui::FormStep::kClose;
      default: break;
    }
    int moved = top;
    switch (event.key) {
      case tk::kKeyUp: moved = top - 1; break;
      case tk::kKeyDown: moved = top + 1; break;
      case tk::kKeyPgUp: moved = top - kPageRows; break;
      case tk::kKeyPgDn: moved = top + kPageRows; break;
      case tk::kKeyHome: moved = 0; break;
      case tk::kKeyEnd: moved = last_top; break;
      default: return ui::FormStep::kContinue;
    }
    moved = std::clamp(moved, 0, last_top);
    if (moved != top) {
      top = moved;
      DrawMisfitPage(form, misfits, top);
      form.Redraw();
    }
    return ui::FormStep::kContinue;
  };
  ui::RunModalForm(ui, run);
  return answer;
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

void ImportTextFile(ui::UiContext& ui, sites::SiteState& state, const std::string& name,
                    sites::ImportMode mode) {
  if (mode != sites::ImportMode::kAppend && mode != sites::ImportMode::kReplace) return;
  const sites::ImportResult result = sites::ImportTextFile(
      state, name, mode, [&] { return RunReadingForm(ui, name); },
      [&](const std::vector<sites::ImportMisfit>& misfits) {
        return RunMisfitForm(ui, name, misfits);
      });
  switch (result.outcome) {
    case sites::ImportResult::Outcome::kNoBackup:
      ui::ReportBackupFailure(ui, result.backup, "imported");
      return;
    case sites::ImportResult::Outcome::kUnreadable:
      ui::ShowMessage(ui, 6, 60, "Error", 3,
                      "Error in opening file " + platform::FileNameForDisplay(name));
      return;
    case sites::ImportResult::Outcome::kRefused:
      ShowLines(ui, "Error", 6, 60, result.refusal);
      return;
    case sites::ImportResult::Outcome::kNotText:
      ShowNothingImported(ui, name, " is not a text file");
      return;
    case sites::ImportResult::Outcome::kNoSites:
      ShowNothingImported(ui, name, " holds no sites");
      return;
    case sites::ImportResult::Outcome::kCancelled: return;
    case sites::ImportResult::Outcome::kDone: break;
  }
  if (!ui::ReportWriteFailure(ui, result.status)) {
    // The turn went through before the import failed: the file is long now.
    if (result.turned_long && sites::LayoutOf(state) == sites::Layout::kLong) {
      ui::ShowWrappedNotice(ui,
                            "The data file is now in the long-field layout; the DOS file is "
                            "kept in " +
                                platform::FileNameForDisplay(result.kept_copy));
    }
    return;
  }
  ShowImportComplete(ui, result);
}

void RunImportCommand(ui::UiContext& ui, sites::SiteState& state) {
  const sites::ImportMode mode = RunImportForm(ui);
  if (mode == sites::ImportMode::kCancel) return;
  const std::string name =
      tk::RunFileOpenDialog(ui.tk, "Import Which File", "*.TXT", ui.file_dialog_settings);
  if (!name.empty()) ImportTextFile(ui, state, name, mode);
  state.ShowSiteCount();
}

}  // namespace listing
