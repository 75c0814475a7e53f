// A stand-in browser for tests: a script that appends each address it is
// given to a log file, one a line, so a test sees what was opened.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "support/common/temp_dir.h"

namespace testing_support {

class BrowserScript {
 public:
  explicit BrowserScript(const TempDir& dir)
      : path_(dir.File("browser.sh")), log_(dir.File("browser.log")) {
    WriteBytes(path_, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + log_ + "'\n");
    chmod(path_.c_str(), 0755);
  }
  const std::string& path() const { return path_; }
  // The log once it holds `lines` lines (it is written by a program running
  // on its own), or as it is after 5 seconds.
  std::string Opened(int lines) const {
    std::string text;
    for (int i = 0; i < 500; ++i) {
      text = ReadBytes(log_);
      if (static_cast<int>(std::count(text.begin(), text.end(), '\n')) >= lines) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return text;
  }

 private:
  std::string path_;
  std::string log_;
};

}  // namespace testing_support
