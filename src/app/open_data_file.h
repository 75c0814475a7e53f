// Open data file: the "Open New Data File" dialog, then the chosen file in
// place of the current one. Returns false when the chosen file could not be
// opened (after the "Error" window): the program then ends.
#pragma once

#include "app/program.h"

namespace app {

bool OpenOtherDataFile(Program& program);

}  // namespace app
