// The main menu's Import: the form `importform` (append, replace or cancel),
// the "Import Which File" dialog and the import (sites::ImportTextFile) with
// what it says: how many sites it took, where it stopped at 32,767, where
// the replaced sites were kept, a file it could not open or read, one that
// is not text or holds no sites, or the "Error" window for a failed write.
// Into a DOS file, sites the DOS layout cannot keep whole are shown first in
// `misfitform`, which offers the long-field layout, the cut, or nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sites/exchange/import.h"
#include "sites/exchange/import_file.h"
#include "sites/site_state.h"
#include "ui/ui_context.h"

namespace listing {

// The form's answer: cancel, append or replace.
sites::ImportMode RunImportForm(ui::UiContext& ui);
// The question `readingform` for a text file that reads as DOS text and as
// UTF-8 alike (its name on the form); nothing when it is cancelled.
std::optional<sites::TextReading> RunReadingForm(ui::UiContext& ui, const std::string& name);
// The question `misfitform` for the sites of `name` (in file order) that a
// DOS file cannot keep whole: their count, a scrolling page of them (name,
// then each field and how it does not fit), and the answers. Esc cancels.
sites::MisfitAnswer RunMisfitForm(ui::UiContext& ui, const std::string& name,
                                  const std::vector<sites::ImportMisfit>& misfits);
// Imports `name` in `mode` and reports the outcome.
void ImportTextFile(ui::UiContext& ui, sites::SiteState& state, const std::string& name,
                    sites::ImportMode mode);
void RunImportCommand(ui::UiContext& ui, sites::SiteState& state);

}  // namespace listing
