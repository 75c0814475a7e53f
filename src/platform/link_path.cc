#include "platform/link_path.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/cp437.h"
#include "platform/sys_io.h"

namespace platform {
namespace {

// As the kernel allows in one lookup.
constexpr int kMaxLinks = 40;

std::string LastPart(const std::string& native) {
  const size_t slash = native.rfind('/');
  return slash == std::string::npos ? native : native.substr(slash + 1);
}

}  // namespace

std::string FolderOf(const std::string& native) {
  const size_t slash = native.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return native.substr(0, slash);
}

std::optional<std::string> FollowLinks(const std::string& native) {
  std::string name = native;
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat st;
    if (sys::Lstat(name, &st) != 0 || !S_ISLNK(st.st_mode)) return name;
    const std::optional<std::string> link = sys::ReadLink(name);
    if (!link || link->empty()) return name;
    name = (*link)[0] == '/' ? *link : FolderOf(name) + "/" + *link;
  }
  errno = ELOOP;
  return std::nullopt;
}

std::string CanonicalName(const std::string& native) {
  const std::string last = LastPart(native);
  if (last.empty() || last == "." || last == "..") return sys::RealPath(native).value_or(native);
  const std::optional<std::string> folder = sys::RealPath(FolderOf(native));
  if (!folder) return native;
  return (*folder == "/" ? "" : *folder) + "/" + last;
}

Status FlushFolder(const std::string& folder, const std::string& subject) {
  sys::UniqueFd fd(sys::Open(folder, O_RDONLY | O_DIRECTORY));
  int error = 0;
  if (!fd.valid()) {
    error = errno;
  } else if (sys::Fsync(fd.get()) != 0 && errno != EINVAL) {
    // EINVAL: this file system cannot flush folders; the rename stands.
    error = errno;
  }
  if (error == 0) return Status();
  return Status::Failure(ErrorKind::kNotDurable, error,
                         FileNameForDisplay(subject) +
                             ": the replaced file may not survive a crash (" + ErrnoText(error) +
                             ")");
}

}  // namespace platform
