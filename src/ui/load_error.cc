#include "ui/load_error.h"

namespace ui {

LoadError::LoadError(std::string name, std::string why)
    : std::runtime_error("LOAD ERROR: " + name + ".INIT()"),
      resource_name(std::move(name)),
      detail(std::move(why)) {}

std::string LoadError::Line() const { return "LOAD ERROR: " + resource_name + ".INIT()"; }

}  // namespace ui
