#include "platform/program_path.h"

#include <optional>

#include "platform/sys_io.h"

namespace platform {

std::string DosProgramPath(std::string_view real_path) {
  const size_t slash = real_path.rfind('/');
  const size_t name_start = slash == std::string_view::npos ? 0 : slash + 1;
  std::string path(real_path.substr(0, name_start));
  for (const char c : real_path.substr(name_start)) {
    path.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  path += ".EXE";
  return path;
}

std::string ProgramPath() {
  const std::optional<std::string> native = sys::ReadLink("/proc/self/exe");
  if (!native) return std::string();
  return DosProgramPath(*native);
}

std::string ProgramDirectory() {
  const std::string path = ProgramPath();
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  for (;;) {
    const size_t hit = text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text, pos, hit - pos);
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text, pos);
  return out;
}

}  // namespace platform
