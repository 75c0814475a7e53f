#include "view/delete_sites.h"

#include <algorithm>

#include "sites/deletion.h"
#include "toolkit/events.h"
#include "ui/choice_form.h"
#include "ui/commands.h"
#include "ui/format.h"
#include "ui/write_error.h"

namespace view {

namespace {

constexpr int kProgressCols = 25;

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

int ConfirmDelete(ui::UiContext& ui) {
  return ui::RunChoiceForm(
      ui, {ui::kFormConfirmDelete, "confirmdel", 6, 40, true},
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
