// Turning the open data file into the long-field layout while the program
// holds it: the entry form and the imports offer this when a DOS field
// cannot hold what the user gave it.
#pragma once

#include <string>

#include "platform/status.h"
#include "settings/settings_file.h"
#include "sites/site.h"
#include "sites/site_state.h"

namespace sites {

// The open DOS data file (plain or sealed, as it is: a sealed file stays
// sealed under the same passphrase) becomes a long-field file in one
// rewrite through the work file; the file holds the old table or the new one
// at every instant. Before the rewrite the file as it lies on the disk is
// kept as the recovery copy (backup.h: the Backups name, else the data
// file's name with ".old"), since a program that reads only DOS records
// cannot read the new file; *kept_copy (if given) receives the name. Each
// site keeps its fields exactly (layout_conversion.h), its place and its
// mark, and gets a fresh id and now as its created and changed time.
// Afterwards the state is long: layout, long_table and the count.
//
// On failure (a file in the long layout already: kRefused; another program
// changed the file meanwhile: kReplaced; no recovery copy could be made, or
// the rewrite failed) nothing is changed: the state and the file stay DOS,
// as they were. kNotDurable means the file is turned and the state long,
// but its folder could not be flushed.
platform::Status TurnOpenFileLong(SiteState& state, std::string* kept_copy = nullptr);

// The layout a new data file gets (the file the program makes when the name
// leads to none): the Layout key of section General, "Long" (in any letter
// case, spaces around it ignored) for the long-field layout; "DOS",
// anything else or none for the DOS layout. Read afresh.
Layout LayoutForNewFile(const settings::SettingsFiles& files);

// A data file just made, empty and open, laid out as a long-field table of
// no sites when LayoutForNewFile says so; nothing for the DOS layout. On
// failure the file stays empty and the state DOS.
platform::Status LayOutNewFile(SiteState& state);

}  // namespace sites
