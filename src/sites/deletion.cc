#include "sites/deletion.h"

#include <algorithm>
#include <cstring>

#include <span>
#include <string>
#include <vector>

#include "sites/backup.h"
#include "sites/choice_form.h"
#include "sites/table_block.h"
#include "sites/write_error.h"
#include "toolkit/events.h"
#include "ui/commands.h"
#include "ui/format.h"

namespace sites {

namespace {

constexpr int kProgressCols = 25;
// The form's visible size, frame included, and the row of its subject line.
constexpr int kConfirmRows = 7;
constexpr int kSubjectRow = 2;

std::string ProgressLine(const SiteState& state, int r) {
  return state.marks.AnyMarked() ? std::string("Deleting marked entries")
                                 : "Deleting single entry " + ui::SignedNumber(r);
}

// The window is 25 columns wide; a record number of three or more digits
// would not fit, so the window grows with its line rather than cut the
// number short.
int ProgressCols(const std::string& line) {
  return std::max(kProgressCols, static_cast<int>(line.size()));
}

}  // namespace

std::string DeleteSubject(SiteState& state, int r) {
  if (state.marks.AnyMarked()) {
    int marked = 0;
    for (int n = 1; n <= state.record_count; ++n)
      if (state.marks.IsMarked(n)) ++marked;
    return std::to_string(marked) + (marked == 1 ? " marked site" : " marked sites");
  }
  SiteRecord record;
  auto bytes = std::span<char>(reinterpret_cast<char*>(record.bytes.data()), kRecordSize);
  // The record buffer is left alone: the screens keep using it.
  if (r < 1 || !state.data_file->ReadRecord(static_cast<uint64_t>(r), bytes).ok()) return "";
  return "\"" + record.TrimmedField(Field::kSiteName) + "\"";
}

int ConfirmDelete(ui::UiContext& ui, std::string_view subject) {
  return RunChoiceForm(
      ui, {ui::kFormConfirmDelete, "confirmdel", kConfirmRows, 40, true, subject, kSubjectRow},
      {{tk::kEvAccept, 0}, {ui::kCmdDelete, 0}, {tk::kEvCancel, 1}, {ui::kCmdKeep, 1}});
}

void DeleteRecords(ui::UiContext& ui, SiteState& state, int r) {
  if (!ReportBackupFailure(ui, BackupDataFile(state), "deleted")) return;

  std::vector<uint8_t> table;
  platform::Status status = ReadTable(state, table);
  if (status.ok()) {
    const int count = RecordsIn(table);
    if (count > 0) state.record_buffer = RecordAt(table, count);
    // The kept records close up within the table itself: a second table
    // would double the memory the deletion needs.
    size_t kept = 0;
    for (int i = 1; i <= count; ++i) {
      if (state.marks.Entry(i) == i || i == r) continue;
      const size_t from = static_cast<size_t>(i - 1) * kRecordSize;
      if (kept != from) std::memmove(table.data() + kept, table.data() + from, kRecordSize);
      kept += kRecordSize;
    }
    table.resize(kept);
    status = RewriteTable(state, table);
  }
  // The marks named the records just deleted; after a failure they still
  // name the records that are all still there.
  if (status.ok() && r == 0) state.marks.Clear();
  ReportWriteFailure(ui, status);
  state.ShowSiteCount();
}

DeleteProgress::DeleteProgress(ui::UiContext& ui, const SiteState& state, int r)
    : window_(ui, 4, ProgressCols(ProgressLine(state, r)), "Progress") {
  window_.WriteCentred(2, ProgressLine(state, r));
  window_.WriteCentred(3, "Please wait");
  window_.Show();
}

}  // namespace sites
