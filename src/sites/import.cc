#include "sites/import.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/cp437.h"
#include "platform/text_files.h"
#include "sites/backup.h"
#include "sites/choice_form.h"
#include "sites/import_format.h"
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
};

// The new table (the old one first when appending) goes in place in one
// rewrite, so a failure leaves the data file exactly as it was.
ImportResult ImportSites(SiteState& state, std::string_view text, int mode) {
  ImportResult result;
  std::vector<uint8_t> table;
  if (mode == kImportAppend) {
    result.status = ReadTable(state, table);
    if (!result.status.ok()) return result;
  }
  // Room for the sites a file of this size usually holds (six lines of well
  // over 64 bytes in all), so the table is not copied again and again as it
  // grows; a file of shorter sites makes it grow as usual.
  const size_t likely_sites = std::min<size_t>(
      kMaxRecords, static_cast<size_t>(RecordsIn(table)) + text.size() / 64 + 1);
  table.reserve(likely_sites * kRecordSize);
  ImportReader reader(text);
  while (std::optional<SiteRecord> site = reader.NextSite()) {
    if (RecordsIn(table) >= kMaxRecords) {
      result.stopped_at_limit = true;
      break;
    }
    state.record_buffer = *site;
    AppendRecord(*site, table);
    ++result.imported;
  }
  // Appending nothing leaves the table as it is; no need to write it again.
  if (mode == kImportAppend && result.imported == 0) return result;
  result.status = RewriteTable(state, table);
  return result;
}

void ShowImportComplete(ui::UiContext& ui, const ImportResult& result) {
  ui::MessageWindow window(ui, 5, 30, "Import Complete!");
  window.WriteCentred(2, "Imported " + ui::SignedNumber(result.imported) + " records.");
  int row = 3;
  if (result.stopped_at_limit) window.WriteCentred(row++, "Table full: stopped at 32,767");
  window.WriteCentred(row, ui::kPressAnyKey);
  window.WaitAnyKey();
}

}  // namespace

int RunImportForm(ui::UiContext& ui, SiteState& state) {
  state.choice_code = RunChoiceForm(ui, {ui::kFormImport, "importform", 8, 45, false},
                                    {{tk::kEvCancel, kImportCancel},
                                     {ui::kCmdImportAppend, kImportAppend},
                                     {ui::kCmdImportReplace, kImportReplace}});
  return state.choice_code;
}

void ImportTextFile(ui::UiContext& ui, SiteState& state, const std::string& name, int mode) {
  if (mode != kImportAppend && mode != kImportReplace) return;
  BackupDataFile(state);
  const std::optional<std::string> text = platform::ReadWholeFile(name, kMaxImportFileBytes);
  if (!text) {
    ui::ShowMessage(ui, 6, 60, "Error", 3,
                    "Error in opening file " + platform::FileNameForDisplay(name));
    return;
  }
  const ImportResult result = ImportSites(state, *text, mode);
  if (!ReportWriteFailure(ui, result.status)) return;
  ShowImportComplete(ui, result);
}

void RunImportCommand(ui::UiContext& ui, SiteState& state) {
  const int mode = RunImportForm(ui, state);
  if (mode == kImportCancel) return;
  const std::string name =
      tk::RunFileOpenDialog(ui.tk, "Import Which File", "*.TXT", ui.file_dialog_settings);
  if (!name.empty()) ImportTextFile(ui, state, name, mode);
  state.ShowSiteCount();
}

}  // namespace sites
