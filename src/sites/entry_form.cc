#include "sites/entry_form.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <vector>

#include "sites/data_file.h"
#include "sites/follow_data_file.h"
#include "sites/sort_order.h"
#include "sites/table_block.h"
#include "sites/write_error.h"
#include "toolkit/events.h"
#include "ui/commands.h"
#include "ui/message_window.h"
#include "ui/modal_form.h"

namespace sites {

namespace {

// Runs the form on `entry`, its data area; true when the user saved.
bool RunForm(ui::UiContext& ui, SiteRecord& entry) {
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

platform::Status SaveEdit(SiteState& state, int record) {
  // Only an existing record is overwritten; anything else would leave a gap
  // of unwritten bytes in the table.
  if (record < 1 || record > state.record_count) return {};
  // The record goes back in its place, but through a rewrite of the whole
  // table like every other change: a record written over in the file itself
  // is never flushed (a write-back failure would go unreported and a power
  // cut could lose or tear it), and a flush that fails would leave no telling
  // which version the disk holds.
  std::vector<uint8_t> table;
  if (platform::Status read = ReadTable(state, table); !read.ok()) return read;
  const size_t at = static_cast<size_t>(record - 1) * kRecordSize;
  std::copy(state.record_buffer.bytes.begin(), state.record_buffer.bytes.end(),
            table.begin() + static_cast<std::ptrdiff_t>(at));
  return RewriteTable(state, table);
}

// The new site is added and the table sorted in one rewrite: a failure
// leaves the old table whole, never a table with a stray half record.
platform::Status SaveAdd(SiteState& state) {
  if (platform::Status reopened = ReopenDataFile(state); !reopened.ok()) return reopened;
  if (state.record_count >= kMaxRecords) {
    return platform::Status::Failure(platform::ErrorKind::kSystem, EFBIG,
                                     "The table is full (32,767 sites)");
  }
  std::vector<uint8_t> table;
  if (platform::Status read = ReadTable(state, table); !read.ok()) return read;
  AppendRecord(state.record_buffer, table);
  SortRecordBlock(table);
  return RewriteTable(state, table);
}

}  // namespace

void RunEntryForm(ui::UiContext& ui, SiteState& state, const EntryRequest& request) {
  const bool editing = request.mode == EntryMode::kEdit;
  SiteRecord entry;  // a new site: six empty fields
  if (editing) {
    // Through the record buffer: a record that cannot be read shows the
    // buffer as it was, the site last read.
    ReadRecord(state, request.record);
    entry = state.record_buffer;
  } else if (state.record_count >= kMaxRecords) {
    // Refused before any typing, which could not be kept.
    ui::ShowNotice(ui, "The table is full (32,767 sites)");
    return;
  }
  const SiteRecord before = entry;
  if (!RunForm(ui, entry)) return;

  state.record_buffer = entry;
  if (state.record_buffer.BothNameAndAddressEmpty()) return;

  // The form may have stood open for long: the change goes into the data
  // file as it is now. A new site joins another program's table; an edit
  // goes back only where that table still holds the site as it was read.
  const TableState table = FollowDataFile(ui, state);
  if (table == TableState::kUnusable) return;
  if (editing && table == TableState::kTakenUp) {
    SiteRecord now;
    const bool same_site = request.record >= 1 && request.record <= state.record_count &&
                           ReadRecordInto(state, request.record, now) &&
                           now.bytes == before.bytes;
    if (!same_site) {
      ui::ShowNotice(ui, "The edited site was not saved");
      return;
    }
  }
  // Taking up a table reads its sites through the record buffer.
  state.record_buffer = entry;
  if (editing) {
    ReportWriteFailure(ui, SaveEdit(state, request.record));
    return;
  }
  ReportWriteFailure(ui, SaveAdd(state));
  state.ShowSiteCount();
}

}  // namespace sites
