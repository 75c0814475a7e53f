// --add, --edit SITE and --delete SITE from the command line. Each is one
// rewrite of the data file, as the entry form's and the deletion's are:
// an added site is sorted in, an edited one keeps its place, a deleted one
// goes after the backup copy (a long-field file keeps its tombstone).
//
// Text comes in as UTF-8. For a DOS file it is turned into code page 437;
// a field it does not fit (a character the code page lacks, or longer than
// the field) is refused, named, unless --cut asks to fit it ('?' for what
// the code page lacks, the rest cut at the width). A long-field file takes
// it in NFC up to the field's limit in characters, cut only with --cut.
// Control characters are refused either way.
#pragma once

#include "app/cli_script.h"
#include "sites/site_state.h"

namespace app {

int RunAdd(sites::SiteState& state, const ScriptOptions& options, const ScriptIo& io);
int RunEdit(sites::SiteState& state, int number, const ScriptOptions& options, const ScriptIo& io);
int RunDelete(sites::SiteState& state, int number, const ScriptOptions& options,
              const ScriptIo& io);

// The text for a field of that layout (see above); false, with *why set,
// when it is refused.
bool TextForField(sites::Layout layout, sites::Field field, std::string_view utf8, bool cut,
                  std::string* text, std::string* why);

}  // namespace app
