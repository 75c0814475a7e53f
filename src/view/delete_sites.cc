#include "view/delete_sites.h"

#include <algorithm>

#include "sites/data_file.h"
#include "sites/deletion.h"
#include "sites/site_table.h"
#include "toolkit/screen/events.h"
#include "ui/choice_form.h"
#include "ui/commands.h"
#include "ui/format.h"
#include "ui/write_error.h"

namespace view {

namespace {

constexpr int kProgressCols = 25;
// The form's visible size, frame included, and the row of its subject line.
constexpr int kConfirmRows = 7;
constexpr int kSubjectRow = 2;

std::string ProgressLine(const sites::SiteState& state, int r) {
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

std::string DeleteSubject(sites::SiteState& state, int r) {
  if (state.marks.AnyMarked()) {
    int marked = 0;
    for (int n = 1; n <= state.record_count; ++n)
      if (state.marks.IsMarked(n)) ++marked;
    return std::to_string(marked) + (marked == 1 ? " marked site" : " marked sites");
  }
  sites::Site site;
  // The record buffer is left alone: the screens keep using it.
  if (r < 1 || !sites::ReadSite(state, r, &site)) return "";
  return "\"" + site.Text(sites::Field::kSiteName) + "\"";
}

int ConfirmDelete(ui::UiContext& ui, std::string_view subject, sites::Layout layout) {
  return ui::RunChoiceForm(
      ui,
      {ui::kFormConfirmDelete, "confirmdel", kConfirmRows, 40, true, subject, kSubjectRow,
       layout == sites::Layout::kLong},
      {{tk::kEvAccept, 0}, {ui::kCmdDelete, 0}, {tk::kEvCancel, 1}, {ui::kCmdKeep, 1}});
}

void DeleteRecords(ui::UiContext& ui, sites::SiteState& state, int r) {
  const sites::DeletionResult result = sites::DeleteRecords(state, r);
  if (!ui::ReportBackupFailure(ui, result.backup, "deleted")) return;
  ui::ReportWriteFailure(ui, result.rewrite);
  state.ShowSiteCount();
}

DeleteProgress::DeleteProgress(ui::UiContext& ui, const sites::SiteState& state, int r)
    : window_(ui, 4, ProgressCols(ProgressLine(state, r)), "Progress") {
  window_.WriteCentred(2, ProgressLine(state, r));
  window_.WriteCentred(3, "Please wait");
  window_.Show();
}

}  // namespace view
