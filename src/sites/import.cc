#include "sites/import.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/cp437.h"
#include "platform/text_files.h"
#include "sites/backup.h"
#include "sites/choice_form.h"
#include "sites/import_file.h"
#include "sites/table_block.h"
#include "sites/write_error.h"
#include "toolkit/events.h"
#include "toolkit/file_dialog.h"
#include "ui/commands.h"
#include "ui/format.h"
#include "ui/message_window.h"

namespace sites {

namespace {

// Import files are text a user chose; anything this large is not one, and
// reading it whole would only exhaust memory.
constexpr size_t kMaxImportFileBytes = size_t{256} * 1024 * 1024;

struct ImportResult {
  platform::Status status;
  int imported = 0;
  bool stopped_at_limit = false;  // sites were left in the file
  ImportTally tally;
};

// The new table (the old one first when appending) goes in place in one
// rewrite, so a failure leaves the data file exactly as it was.
ImportResult ImportSites(SiteState& state, ImportFileReader& reader, size_t file_size,
                         int mode) {
  ImportResult result;
  // Room for the old sites and those a file of this size usually holds (six
  // lines of well over 64 bytes in all), taken before the old table is read
  // into it: the table is not copied again and again as it grows, nor once
  // more, with the old one still held, at the start.
  const size_t kept =
      mode == kImportAppend ? static_cast<size_t>(std::max<int16_t>(state.record_count, 0)) : 0;
  const size_t likely_sites = std::min<size_t>(kMaxRecords, kept + file_size / 64 + 1);
  std::vector<uint8_t> table;
  table.reserve(likely_sites * kRecordSize);
  if (mode == kImportAppend) {
    result.status = ReadTable(state, table);
    if (!result.status.ok()) return result;
  }
  while (std::optional<SiteRecord> site = reader.NextSite()) {
    if (RecordsIn(table) >= kMaxRecords) {
      result.stopped_at_limit = true;
      break;
    }
    state.record_buffer = *site;
    AppendRecord(*site, table);
    ++result.imported;
  }
  result.tally = reader.tally();
  // Appending nothing leaves the table as it is; no need to write it again.
  if (mode == kImportAppend && result.imported == 0) return result;
  result.status = RewriteTable(state, table);
  return result;
}

void ShowImportComplete(ui::UiContext& ui, const ImportResult& result) {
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
  return RunChoiceForm(ui, {ui::kFormImport, "importform", 8, 45, false},
                       {{tk::kEvCancel, kImportCancel},
                        {ui::kCmdImportAppend, kImportAppend},
                        {ui::kCmdImportReplace, kImportReplace}});
}

void ImportTextFile(ui::UiContext& ui, SiteState& state, const std::string& name, int mode) {
  if (mode != kImportAppend && mode != kImportReplace) return;
  if (!ReportBackupFailure(ui, BackupDataFile(state), "imported")) return;
  const std::optional<std::string> text = platform::ReadWholeFile(name, kMaxImportFileBytes);
  if (!text) {
    ui::ShowMessage(ui, 6, 60, "Error", 3,
                    "Error in opening file " + platform::FileNameForDisplay(name));
    return;
  }
  ImportFileReader reader(name, *text);
  if (!reader.refusal().empty()) {
    ShowRefusal(ui, reader.refusal());
    return;
  }
  const ImportResult result = ImportSites(state, reader, text->size(), mode);
  if (!ReportWriteFailure(ui, result.status)) return;
  ShowImportComplete(ui, result);
}

void RunImportCommand(ui::UiContext& ui, SiteState& state) {
  const int mode = RunImportForm(ui);
  if (mode == kImportCancel) return;
  const std::string name =
      tk::RunFileOpenDialog(ui.tk, "Import Which File", "*.TXT", ui.file_dialog_settings);
  if (!name.empty()) ImportTextFile(ui, state, name, mode);
  state.ShowSiteCount();
}

}  // namespace sites
