#include "platform/held_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "platform/sys_io.h"

namespace platform {

Status OpenHeldFile(const std::string& path, bool create, int* out_fd, uint64_t* length) {
  const int flags = O_RDWR | O_NOCTTY | (create ? O_CREAT : 0);
  sys::UniqueFd fd(sys::Open(sys::NativePath(path), flags, 0600));
  if (!fd.valid()) return Status::FromErrno(errno, path);
  if (sys::Flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      return Status::Failure(ErrorKind::kInUse, errno,
                             path + " is in use by another copy of Linkvault");
    }
    // A file system without locks still lets the file be used.
    if (errno != ENOLCK && errno != EOPNOTSUPP && errno != ENOSYS) {
      return Status::FromErrno(errno, path);
    }
  }
  struct stat st;
  if (sys::Fstat(fd.get(), &st) != 0) return Status::FromErrno(errno, path);
  if (!S_ISREG(st.st_mode)) return Status::FromErrno(EINVAL, path);
  *length = static_cast<uint64_t>(st.st_size);
  *out_fd = fd.Release();
  return Status();
}

Status CopyDescriptorTo(int fd, uint64_t length, OutputSink& sink, const std::string& subject) {
  std::string block(256 * 1024, '\0');
  for (uint64_t offset = 0; offset < length;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(block.size(), length - offset));
    const ssize_t n = sys::ReadFullAt(fd, block.data(), want, offset);
    if (n < 0) return Status::FromErrno(errno, subject);
    if (n == 0) break;
    if (Status s = sink.Write(std::string_view(block.data(), static_cast<size_t>(n))); !s.ok()) {
      return s;
    }
    offset += static_cast<uint64_t>(n);
  }
  return Status();
}

}  // namespace platform
