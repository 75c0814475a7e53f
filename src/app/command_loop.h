// The program's one top-level loop: each command number from the main menu,
// its hot keys or the status line becomes one call. It ends only when
// opening another data file fails.
#pragma once

#include "app/program.h"

namespace app {

void CommandLoop(Program& program);

}  // namespace app
