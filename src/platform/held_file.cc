#include "platform/held_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>

#include "platform/cp437.h"
#include "platform/link_path.h"
#include "platform/sys_io.h"
#include "platform/work_file.h"

namespace platform {

Status OpenHeldFile(const std::string& path, bool create, int* out_fd, uint64_t* length) {
  // Not waiting: a FIFO under the name must be refused, not waited on.
  const int flags = O_RDWR | O_NOCTTY | O_NONBLOCK | (create ? O_CREAT : 0);
  sys::UniqueFd fd(sys::Open(path, flags, 0600));
  if (!fd.valid()) return Status::FromErrno(errno, path);
  if (sys::SetBlocking(fd.get()) != 0) return Status::FromErrno(errno, path);
  if (sys::Flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      return Status::Failure(ErrorKind::kInUse, errno,
                             FileNameForDisplay(path) + " is in use by another copy of Linkvault");
    }
    // A file system without locks still lets the file be used.
    if (errno != ENOLCK && errno != EOPNOTSUPP && errno != ENOSYS) {
      return Status::FromErrno(errno, path);
    }
  }
  struct stat st;
  if (sys::Fstat(fd.get(), &st) != 0) return Status::FromErrno(errno, path);
  if (!S_ISREG(st.st_mode)) {
    return Status::Failure(ErrorKind::kSystem, EINVAL,
                           FileNameForDisplay(path) + ": not a regular file");
  }
  // What a killed copy left beside the file may be the whole table in
  // clear; with the lock taken no copy of ours is rewriting this file.
  RemoveStaleWorkFile(FolderOf(FollowLinks(path).value_or(path)));
  *length = static_cast<uint64_t>(st.st_size);
  *out_fd = fd.Release();
  return Status();
}

Status OpenFileForReading(const std::string& path, int* out_fd, uint64_t* length,
                          bool* held_elsewhere) {
  *held_elsewhere = false;
  sys::UniqueFd fd(sys::Open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK, 0));
  if (!fd.valid()) return Status::FromErrno(errno, path);
  if (sys::SetBlocking(fd.get()) != 0) return Status::FromErrno(errno, path);
  struct stat st;
  if (sys::Fstat(fd.get(), &st) != 0) return Status::FromErrno(errno, path);
  if (!S_ISREG(st.st_mode)) {
    return Status::Failure(ErrorKind::kSystem, EINVAL,
                           FileNameForDisplay(path) + ": not a regular file");
  }
  if (sys::Flock(fd.get(), LOCK_SH | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      *held_elsewhere = true;
    } else if (errno != ENOLCK && errno != EOPNOTSUPP && errno != ENOSYS) {
      return Status::FromErrno(errno, path);
    }
  }
  *length = static_cast<uint64_t>(st.st_size);
  *out_fd = fd.Release();
  return Status();
}

Status ReadOnlyRefusal(const std::string& path) {
  return Status::Failure(ErrorKind::kSystem, EBADF,
                         FileNameForDisplay(path) + ": opened for reading only");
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

HeldFileSeen SeeHeldFile(int fd) {
  struct stat st;
  if (fd < 0 || sys::Fstat(fd, &st) != 0) return HeldFileSeen{};
  return HeldFileSeen{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                      static_cast<int64_t>(st.st_size), static_cast<int64_t>(st.st_mtim.tv_sec),
                      static_cast<int64_t>(st.st_mtim.tv_nsec)};
}

bool NameLeadsTo(const std::string& path, const HeldFileSeen& seen) {
  struct stat by_name;
  return sys::Stat(path, &by_name) == 0 && static_cast<uint64_t>(by_name.st_dev) == seen.device &&
         static_cast<uint64_t>(by_name.st_ino) == seen.inode;
}

Status CheckHeldFile(int fd, const std::string& path, const HeldFileSeen& seen, bool* replaced) {
  *replaced = false;
  if (fd < 0) return Status::FromErrno(EBADF, path);
  struct stat held, by_name;
  if (sys::Fstat(fd, &held) != 0) return Status::FromErrno(errno, path);
  if (sys::Stat(path, &by_name) != 0) return Status::FromErrno(errno, path);
  *replaced = static_cast<uint64_t>(by_name.st_dev) != seen.device ||
              static_cast<uint64_t>(by_name.st_ino) != seen.inode || held.st_size != seen.size ||
              held.st_mtim.tv_sec != seen.mtime_seconds ||
              held.st_mtim.tv_nsec != seen.mtime_nanoseconds;
  return Status();
}

Status RemoveHeldFile(int fd, const std::string& path, const HeldFileSeen& seen) {
  struct stat held, target;
  const std::optional<std::string> real = sys::RealPath(path);
  if (real && sys::Fstat(fd, &held) == 0 && sys::Lstat(*real, &target) == 0 &&
      held.st_dev == target.st_dev && held.st_ino == target.st_ino && held.st_size == seen.size &&
      held.st_mtim.tv_sec == seen.mtime_seconds && held.st_mtim.tv_nsec == seen.mtime_nanoseconds) {
    if (sys::Unlink(*real) != 0) return Status::FromErrno(errno, path);
  }
  return Status();
}

}  // namespace platform
