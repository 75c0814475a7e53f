// Deleting sites: the confirmation form `confirmdel`, the progress window the
// views show meanwhile, and the rewrite of the data file without the deleted
// records (backup first; work file renamed over the data file).
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"
#include "sites/site_state.h"
#include "ui/message_window.h"
#include "ui/ui_context.h"

namespace sites {

// Runs `confirmdel`; returns the answer 0 (delete) or 1 (keep). `subject`
// (see DeleteSubject) stands on the line under the question.
int ConfirmDelete(ui::UiContext& ui, std::string_view subject = {});

// What a deletion from record r would take, for the confirmation: "3 marked
// sites" when marks decide it, otherwise the name of site r in quotes.
std::string DeleteSubject(SiteState& state, int r);

// Deletes record r (r >= 1) and every marked record, or only the marked
// records (r = 0). Backs the data file up first, rewrites it atomically,
// reopens it, clears the marks when r = 0 and refreshes the status line's
// count. A failed rewrite shows the "Error" window; the data file then keeps
// every record. A backup that cannot be made is shown the same way and
// nothing is deleted.
void DeleteRecords(ui::UiContext& ui, SiteState& state, int r);

// The "Progress" window (4 x 25) both views show during a deletion: "Deleting
// marked entries" when any record is marked, else "Deleting single entry "
// and r with its sign space; "Please wait" below.
class DeleteProgress {
 public:
  DeleteProgress(ui::UiContext& ui, const SiteState& state, int r);
  void Close() { window_.Close(); }

 private:
  ui::MessageWindow window_;
};

}  // namespace sites
