// --show SITE: the site's fields one a line after the record view's
// captions, the password left out; --field F prints that one field alone
// (the password too), with a line end only on a terminal, so that
// `$(linkvlt --show x --field password)` and pipes get the field exactly.
#pragma once

#include "app/cli_script.h"
#include "sites/site_state.h"

namespace app {

int RunShow(sites::SiteState& state, int number, const ScriptOptions& options, const ScriptIo& io);

}  // namespace app
