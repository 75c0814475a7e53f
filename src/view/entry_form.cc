#include "view/entry_form.h"

#include <algorithm>

#include "sites/data_file.h"
#include "sites/site_edits.h"
#include "toolkit/events.h"
#include "toolkit/keys.h"
#include "ui/commands.h"
#include "ui/message_window.h"
#include "ui/modal_form.h"
#include "ui/write_error.h"
#include "view/follow_data_file.h"
#include "view/generator_form.h"

namespace view {

namespace {

constexpr int kPasswordField = 5;

// F3 on the Password field: the generator's choice replaces the field.
void GenerateInto(ui::UiContext& ui, sites::SiteState& state, sites::SiteRecord& entry,
                  tk::Form& form) {
  for (const tk::ControlSpec& c : form.spec().controls) {
    if (c.id != kPasswordField || c.kind != tk::ControlKind::kTextField) continue;
    const size_t end = static_cast<size_t>(c.offset) + static_cast<size_t>(c.length);
    if (end > entry.bytes.size()) return;
    const sites::PasswordBuffer password =
        RunGeneratorForm(ui, state.settings_files, state.generator, c.length);
    if (password.empty()) return;
    uint8_t* field = entry.bytes.data() + c.offset;
    std::fill(field, field + c.length, uint8_t{' '});
    std::copy_n(password.data(), std::min(password.size(), static_cast<size_t>(c.length)), field);
    form.Redraw();
    return;
  }
}

// Runs the form on `entry`, its data area; true when the user saved.
bool RunForm(ui::UiContext& ui, sites::SiteState& state, sites::SiteRecord& entry) {
  bool saved = false;
  ui::FormRun run;
  run.number = ui::kFormSiteData;
  run.name = "getsitedata";
  run.data = entry.bytes;
  run.max_rows = 20;
  run.max_cols = 75;
  run.on_event = [&](const tk::Event& event, tk::Form& form) {
    if (event.key == tk::kKeyF3 && form.focused_control_id() == kPasswordField) {
      GenerateInto(ui, state, entry, form);
      return ui::FormStep::kContinue;
    }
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
  if (!RunForm(ui, state, entry)) return;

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
