// The About box shown once at start-up; Enter or Esc dismisses it.
#pragma once

#include "app/program.h"

namespace app {

void ShowAbout(Program& program);

}  // namespace app
