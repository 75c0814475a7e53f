// The orderly end: the terminal given back, the data file closed, and
// deleted when it holds no sites.
#pragma once

#include "app/program.h"

namespace app {

void ShutDown(Program& program);

}  // namespace app
