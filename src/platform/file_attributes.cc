#include "platform/file_attributes.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/sys_io.h"

namespace platform {
namespace {

void AddLoss(std::string& losses, std::string_view what) {
  if (!losses.empty()) losses += " and ";
  losses += what;
}

// Copies the extended attributes; false when one that could be read could
// not be set.
bool CopyExtendedAttributes(int from, int to) {
  const std::optional<std::string> names = sys::FlistXattr(from);
  // A file system without them has none to lose.
  if (!names) return errno == ENOTSUP;
  bool all = true;
  for (size_t at = 0; at < names->size();) {
    const size_t end = names->find('\0', at);
    const std::string name = names->substr(at, end == std::string::npos ? end : end - at);
    at = end == std::string::npos ? names->size() : end + 1;
    if (name.empty()) continue;
    // One that cannot be read is not ours to see (a security label, a
    // trusted attribute): the system keeps such things itself.
    const std::optional<std::string> value = sys::FgetXattr(from, name);
    if (!value) continue;
    if (sys::FsetXattr(to, name, *value) != 0) all = false;
  }
  return all;
}

}  // namespace

std::string CopyFileAttributes(int from, int to) {
  struct stat old_file, new_file;
  if (sys::Fstat(from, &old_file) != 0 || sys::Fstat(to, &new_file) != 0) {
    return "the owner and the group";
  }
  std::string losses;
  bool group_kept = old_file.st_gid == new_file.st_gid;
  if (old_file.st_uid != new_file.st_uid || !group_kept) {
    if (sys::Fchown(to, old_file.st_uid, old_file.st_gid) == 0) {
      group_kept = true;
    } else if (sys::Fchown(to, static_cast<uid_t>(-1), old_file.st_gid) == 0) {
      group_kept = true;
      AddLoss(losses, "the owner");
    } else {
      AddLoss(losses, old_file.st_uid != new_file.st_uid ? "the owner and the group" : "the group");
    }
  }
  mode_t mode = old_file.st_mode & 0777;
  if (!group_kept) mode &= ~static_cast<mode_t>(070);
  if (sys::Fchmod(to, mode) != 0) AddLoss(losses, "the permissions");
  if (!CopyExtendedAttributes(from, to)) AddLoss(losses, "some extended attributes");
  return losses;
}

uint64_t NameCount(const std::string& path) {
  struct stat st;
  if (sys::Stat(path, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_nlink);
}

}  // namespace platform
