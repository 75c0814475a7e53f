// The password report window `passwordreport`, opened by R in the site
// list: the findings of listing/password_report.h as a list, the Pwned
// Passwords file to check against (from the PwnedPasswords setting, or as
// typed last), View (or Enter on a line) to open the site in the record
// view, Print through the listing's own forms, Esc or Close to leave. The
// report is made again after each visit to the record view, since the
// sites may have changed there.
#pragma once

#include "app/program.h"

namespace app {

// True when the user left for the main menu (G in the record view) or no
// site is left: the site list closes too.
bool RunPasswordReport(Program& program);

}  // namespace app
