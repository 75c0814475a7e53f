// The site entry form `getsitedata`: the one place where site data is typed.
// Asked to add, it starts with six empty fields; a save appends the site and
// sorts the table. Asked to edit record n, it starts with the record as
// stored; a save writes it back in place (a number outside the table saves
// nothing). Nothing is saved when SiteName and Address are both empty. An
// add to a full table (32,767 sites) is refused with a notice. A failed
// write shows the "Error" window and leaves the data file as it was.
//
// On a DOS file the fields are the record's bytes and a saved site stays in
// the record buffer. A field that is full offers, once a form, to turn the
// file into the long-field layout (long_layout_offer.h); after a yes the
// form goes on with long fields. On a long-field file the fields are whole
// UTF-8 texts up to the layout's limits, and an edit keeps the site's id
// and created time.
#pragma once

#include <cstdint>

#include "sites/site_state.h"
#include "ui/ui_context.h"

namespace view {

enum class EntryMode { kAdd, kEdit };

// What the entry form is asked to do.
struct EntryRequest {
  static EntryRequest Add() { return {EntryMode::kAdd, 0}; }
  static EntryRequest Edit(int record) { return {EntryMode::kEdit, record}; }

  EntryMode mode = EntryMode::kAdd;
  int record = 0;  // for an edit: the record shown and overwritten
};

void RunEntryForm(ui::UiContext& ui, sites::SiteState& state, const EntryRequest& request);

}  // namespace view
