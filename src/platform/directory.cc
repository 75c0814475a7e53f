#include "platform/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/cp437.h"
#include "platform/fault_injection.h"
#include "platform/sys_io.h"

namespace platform {
namespace {

bool EntryLess(const DirEntry& a, const DirEntry& b) {
  if (a.name == "..") return b.name != "..";
  if (b.name == "..") return false;
  if (a.is_directory != b.is_directory) return a.is_directory;
  const std::string ua = UpperCp437(a.shown);
  const std::string ub = UpperCp437(b.shown);
  if (ua != ub) return ua < ub;
  return a.name < b.name;
}

uint8_t Fold(char c) { return UpperCp437(static_cast<uint8_t>(c)); }

// Classic wildcard matching with backtracking to the last '*'.
bool Glob(std::string_view name, std::string_view mask) {
  size_t n = 0, m = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      star = m++;
      resume = n;
    } else if (m < mask.size() && (mask[m] == '?' || Fold(mask[m]) == Fold(name[n]))) {
      ++n, ++m;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

Status ListDirectory(const std::string& path, std::vector<DirEntry>* entries) {
  entries->clear();
  sys::UniqueFd fd(sys::Open(path.empty() ? std::string(".") : path, O_RDONLY | O_DIRECTORY));
  if (!fd.valid()) return Status::FromErrno(errno, path);
  struct stat self;
  if (sys::Fstat(fd.get(), &self) != 0) return Status::FromErrno(errno, path);
  struct stat root;
  const bool at_root =
      sys::Stat("/", &root) == 0 && root.st_dev == self.st_dev && root.st_ino == self.st_ino;
  if (const int error = CheckFault(FileOp::kRead)) return Status::FromErrno(error, path);
  DIR* dir = fdopendir(fd.get());
  if (dir == nullptr) return Status::FromErrno(errno, path);
  const int dir_fd = fd.Release();  // owned by dir from here on

  if (!at_root) entries->push_back({"..", "..", true});
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view raw = entry->d_name;
    if (raw == "." || raw == "..") continue;
    bool is_directory = entry->d_type == DT_DIR;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat st;
      is_directory = fstatat(dir_fd, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    entries->push_back({std::string(raw), FileNameForDisplay(raw), is_directory});
  }
  const int read_error = errno;
  closedir(dir);
  if (read_error != 0) {
    entries->clear();
    return Status::FromErrno(read_error, path);
  }
  std::sort(entries->begin(), entries->end(), EntryLess);
  return Status();
}

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (mask == "*.*") return true;
  return Glob(name, mask);
}

std::string CurrentDirectory() { return sys::CurrentFolder().value_or(std::string()); }

std::string JoinPath(std::string_view dir, std::string_view name) {
  if (dir.empty() || (!name.empty() && name.front() == '/')) return std::string(name);
  std::string path(dir);
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string ParentDirectory(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  size_t end = slash;
  while (end > 0 && path[end - 1] == '/') --end;
  if (end == 0) return "/";
  return std::string(path.substr(0, end));
}

std::string AbsolutePath(std::string_view path) {
  const std::string full =
      !path.empty() && path.front() == '/' ? std::string(path) : JoinPath(CurrentDirectory(), path);
  std::vector<std::string_view> parts;
  const std::string_view text = full;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t next = text.find('/', pos);
    if (next == std::string_view::npos) next = text.size();
    const std::string_view part = text.substr(pos, next - pos);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    pos = next + 1;
  }
  std::string out;
  for (const std::string_view part : parts) {
    out += '/';
    out += part;
  }
  return out.empty() ? std::string("/") : out;
}

}  // namespace platform
