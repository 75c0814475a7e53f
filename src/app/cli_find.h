// --find TEXT and --list: the sites one a line (number, name, address, user
// name, apart by tabs, which no field holds), or one JSON document.
#pragma once

#include "app/cli_script.h"
#include "sites/site_state.h"

namespace app {

// Lists the matching sites (all of them for --list); kScriptNotFound when
// --find matched none.
int RunFindOrList(sites::SiteState& state, const ScriptOptions& options, const ScriptIo& io);

// The lines of these sites, as --find writes them; for the message of a
// name that fits several sites.
std::string SiteLines(sites::SiteState& state, const std::vector<int>& numbers);

}  // namespace app
