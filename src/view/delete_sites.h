// Deleting sites from a view: the confirmation form `confirmdel`, the
// progress window the views show meanwhile, and the deletion with its error
// report (the rewrite itself is sites::DeleteRecords).
#pragma once

#include <string>
#include <string_view>

#include "sites/site_state.h"
#include "ui/message_window.h"
#include "ui/ui_context.h"

namespace view {

// Runs `confirmdel`; returns the answer 0 (delete) or 1 (keep). `subject`
// (see DeleteSubject) stands on the line under the question, in the text
// of the file's layout (code page 437 for DOS, UTF-8 for long).
int ConfirmDelete(ui::UiContext& ui, std::string_view subject = {},
                  sites::Layout layout = sites::Layout::kDos);

// What a deletion from record r would take, for the confirmation: "3 marked
// sites" when marks decide it, otherwise the name of site r in quotes, in
// the text of the file's layout.
std::string DeleteSubject(sites::SiteState& state, int r);

// sites::DeleteRecords, then the status line's count. A failed rewrite shows
// the "Error" window; so does a backup that cannot be made, and then nothing
// is deleted.
void DeleteRecords(ui::UiContext& ui, sites::SiteState& state, int r);

// The "Progress" window (4 x 25) both views show during a deletion: "Deleting
// marked entries" when any record is marked, else "Deleting single entry "
// and r with its sign space; "Please wait" below.
class DeleteProgress {
 public:
  DeleteProgress(ui::UiContext& ui, const sites::SiteState& state, int r);
  void Close() { window_.Close(); }

 private:
  ui::MessageWindow window_;
};

}  // namespace view
