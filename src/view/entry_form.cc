#include "view/entry_form.h"

#include "sites/data_file.h"
#include "sites/site_edits.h"
#include "toolkit/events.h"
#include "ui/commands.h"
#include "ui/message_window.h"
#include "ui/modal_form.h"
#include "ui/write_error.h"
#include "view/follow_data_file.h"

namespace view {

namespace {

// Runs the form on `entry`, its data area; true when the user saved.
bool RunForm(ui::UiContext& ui, sites::SiteRecord& entry) {
  bool saved = false;
  ui::FormRun run;
  run.number = ui::kFormSiteData;
  run.name = "getsitedata";
  run.data = entry.bytes;
  run.max_rows = 20;
  run.max_cols = 75;
  run.on_event = [&saved](const tk::Event& event, tk::Form&) {
    switch (event.code) {
      case tk::kEvAccept:
      case ui::kCmdSave: saved = true; return ui::FormStep::kClose;
      case tk::kEvCancel:
      case ui::kCmdCancelForm: return ui::FormStep::kClose;
      default: return ui::FormStep::kContinue;
    }
  };
  ui::RunModalForm(ui, run);
  return saved;
}

}  // namespace

void RunEntryForm(ui::UiContext& ui, sites::SiteState& state, const EntryRequest& request) {
  const bool editing = request.mode == EntryMode::kEdit;
  sites::SiteRecord entry;  // a new site: six empty fields
  if (editing) {
    // Through the record buffer: a record that cannot be read shows the
    // buffer as it was, the site last read.
    sites::ReadRecord(state, request.record);
    entry = state.record_buffer;
  } else if (state.record_count >= sites::kMaxRecords) {
    // Refused before any typing, which could not be kept.
    ui::ShowNotice(ui, "The table is full (32,767 sites)");
    return;
  }
  const sites::SiteRecord before = entry;
  if (!RunForm(ui, entry)) return;

  state.record_buffer = entry;
  if (state.record_buffer.BothNameAndAddressEmpty()) return;

  // The form may have stood open for long: the change goes into the data
  // file as it is now. A new site joins another program's table; an edit
  // goes back only where that table still holds the site as it was read.
  const sites::TableState table = FollowDataFile(ui, state);
  if (table == sites::TableState::kUnusable) return;
  if (editing && table == sites::TableState::kTakenUp) {
    sites::SiteRecord now;
    const bool same_site = request.record >= 1 && request.record <= state.record_count &&
                           sites::ReadRecordInto(state, request.record, now) &&
                           now.bytes == before.bytes;
    if (!same_site) {
      ui::ShowNotice(ui, "The edited site was not saved");
      return;
    }
  }
  // Taking up a table reads its sites through the record buffer.
  state.record_buffer = entry;
  if (editing) {
    ui::ReportWriteFailure(ui, sites::SaveEditedSite(state, request.record));
    return;
  }
  ui::ReportWriteFailure(ui, sites::AddSite(state));
  state.ShowSiteCount();
}

}  // namespace view
