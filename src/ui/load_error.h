// A resource that cannot be loaded ends the program at once with its
// load-error line. The loaders throw LoadError; the program's entry point
// catches it, shows "LOAD ERROR: name.INIT()" on a cleared screen, gives the
// terminal back and exits with status 1 - without the orderly shutdown, as
// the program always has.
#pragma once

#include <stdexcept>
#include <string>

namespace ui {

struct LoadError : std::runtime_error {
  LoadError(std::string resource_name, std::string detail);

  // "LOAD ERROR: getsitedata.INIT()"
  std::string Line() const;

  std::string resource_name;
  // Where the resource file went wrong ("FILE, line N: fault"), or empty.
  std::string detail;
};

}  // namespace ui
