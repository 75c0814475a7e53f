#include "ui/format.h"

namespace ui {

std::string SignedNumber(long long value) {
  return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

}  // namespace ui
