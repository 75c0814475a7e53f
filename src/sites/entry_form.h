// The site entry form `getsitedata`: the one place where site data is typed.
// In add mode (state.entry_mode kAdd) it starts with six empty fields; a save
// appends the site and sorts the table. In edit mode the caller has put the
// record's fields into the entry buffer and its number into
// state.target_record; a save writes the record back in place. Nothing is
// saved when SiteName and Address are both empty. An add to a full table
// (32,767 sites) is refused with a notice. A failed write shows the "Error"
// window and leaves the data file as it was.
#pragma once

#include "sites/site_state.h"
#include "ui/ui_context.h"

namespace sites {

void RunEntryForm(ui::UiContext& ui, SiteState& state);

// Copies record n as stored into the entry buffer and sets the target record
// and edit mode, runs the form, and sets the mode back to add.
void EditRecord(ui::UiContext& ui, SiteState& state, int n);

}  // namespace sites
