// PATH for one test: one folder of the test's own, holding the fake
// programs the test writes there and links to the few system tools it
// names. A program the test looks up is then one it put there, never one
// that happens to be installed on the machine (a real xclip in place of a
// removed fake, say).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace testing_support {

class ScopedPath {
 public:
  // Makes `folder` (if need be) the whole PATH, with links in it to each of
  // `tools` as the PATH before it finds them.
  ScopedPath(const std::string& folder, std::initializer_list<const char*> tools) {
    const char* old = std::getenv("PATH");
    saved_ = old != nullptr ? old : "";
    std::filesystem::create_directories(folder);
    for (const char* tool : tools) {
      const std::string found = Find(tool);
      if (!found.empty()) std::filesystem::create_symlink(found, folder + "/" + tool);
    }
    setenv("PATH", folder.c_str(), 1);
  }
  ~ScopedPath() { setenv("PATH", saved_.c_str(), 1); }
  ScopedPath(const ScopedPath&) = delete;
  ScopedPath& operator=(const ScopedPath&) = delete;

 private:
  std::string Find(std::string_view tool) const {
    size_t start = 0;
    while (start <= saved_.size()) {
      size_t end = saved_.find(':', start);
      if (end == std::string::npos) end = saved_.size();
      const std::string candidate =
          (end > start ? saved_.substr(start, end - start) : std::string(".")) + "/" +
          std::string(tool);
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
      start = end + 1;
    }
    return "";
  }

  std::string saved_;
};

}  // namespace testing_support
