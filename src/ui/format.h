// Numbers in the program's texts carry one leading character for the sign: a
// space for non-negative values, a minus for negative ones (" 12", "-3").
#pragma once

#include <string>

namespace ui {

std::string SignedNumber(long long value);

}  // namespace ui
