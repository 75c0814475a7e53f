#include "platform/sys_io.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/fault_injection.h"

namespace platform::sys {
namespace {

// Returns false (errno set) when the seam fails the operation.
bool Allowed(FileOp op) {
  const int error = CheckFault(op);
  if (error == 0) return true;
  errno = error;
  return false;
}

template <typename Call>
auto RetryOnEintr(Call call) {
  for (;;) {
    auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

}  // namespace

int Open(const std::string& path, int flags, mode_t mode) {
  if (!Allowed(FileOp::kOpen)) return -1;
  return RetryOnEintr([&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); });
}

ssize_t PRead(int fd, void* data, size_t size, uint64_t offset) {
  if (const int fault = CheckFault(FileOp::kRead); fault == kReadsNothing) {
    return 0;
  } else if (fault != 0) {
    errno = fault;
    return -1;
  }
  return RetryOnEintr([&] { return ::pread(fd, data, size, static_cast<off_t>(offset)); });
}

ssize_t Write(int fd, const void* data, size_t size) {
  if (!Allowed(FileOp::kWrite)) return -1;
  return RetryOnEintr([&] { return ::write(fd, data, size); });
}

ssize_t PWrite(int fd, const void* data, size_t size, uint64_t offset) {
  if (!Allowed(FileOp::kWrite)) return -1;
  return RetryOnEintr([&] { return ::pwrite(fd, data, size, static_cast<off_t>(offset)); });
}

int Fsync(int fd) {
  // Never retried: after a failed fsync the kernel may have dropped the data.
  if (!Allowed(FileOp::kFlush)) return -1;
  return ::fsync(fd);
}

void StartWriteback(int fd, uint64_t offset, uint64_t length) {
#if defined(__linux__)
  // Not every file system takes it (EINVAL, ESPIPE): a hint only.
  (void)::sync_file_range(fd, static_cast<off64_t>(offset), static_cast<off64_t>(length),
                          SYNC_FILE_RANGE_WRITE);
#else
  (void)fd;
  (void)offset;
  (void)length;
#endif
}

int Close(int fd) {
  if (!Allowed(FileOp::kClose)) {
    const int error = errno;
    ::close(fd);  // the descriptor must not leak
    errno = error;
    return -1;
  }
  return ::close(fd);  // not retried: the descriptor is gone even on EINTR
}

int Rename(const std::string& from, const std::string& to) {
  if (!Allowed(FileOp::kRename)) return -1;
  return ::rename(from.c_str(), to.c_str());
}

int Unlink(const std::string& path) {
  if (!Allowed(FileOp::kDelete)) return -1;
  return ::unlink(path.c_str());
}

int Ftruncate(int fd, uint64_t length) {
  if (!Allowed(FileOp::kTruncate)) return -1;
  return RetryOnEintr([&] { return ::ftruncate(fd, static_cast<off_t>(length)); });
}

int Flock(int fd, int operation) {
  if (!Allowed(FileOp::kLock)) return -1;
  return RetryOnEintr([&] { return ::flock(fd, operation); });
}

int Fstat(int fd, struct stat* st) {
  if (!Allowed(FileOp::kStat)) return -1;
  return ::fstat(fd, st);
}

int Stat(const std::string& path, struct stat* st) {
  if (!Allowed(FileOp::kStat)) return -1;
  return ::stat(path.c_str(), st);
}

int Lstat(const std::string& path, struct stat* st) {
  if (!Allowed(FileOp::kStat)) return -1;
  return ::lstat(path.c_str(), st);
}

int Fchmod(int fd, mode_t mode) {
  if (!Allowed(FileOp::kChmod)) return -1;
  return ::fchmod(fd, mode);
}

int Fchown(int fd, uid_t owner, gid_t group) {
  if (!Allowed(FileOp::kChmod)) return -1;
  return ::fchown(fd, owner, group);
}

int FsetXattr(int fd, const std::string& name, const std::string& value) {
  if (!Allowed(FileOp::kChmod)) return -1;
  return ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0);
}

namespace {

// A call that fills a buffer of a size it reports: grown until it fits (the
// attribute may grow between the two calls).
template <typename Fill>
std::optional<std::string> Grown(Fill fill) {
  for (;;) {
    const ssize_t needed = fill(nullptr, 0);
    if (needed < 0) return std::nullopt;
    std::string buffer(static_cast<size_t>(needed), '\0');
    const ssize_t n = fill(buffer.data(), buffer.size());
    if (n >= 0) {
      buffer.resize(static_cast<size_t>(n));
      return buffer;
    }
    if (errno != ERANGE) return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> FlistXattr(int fd) {
  if (!Allowed(FileOp::kStat)) return std::nullopt;
  return Grown([fd](char* data, size_t size) { return ::flistxattr(fd, data, size); });
}

std::optional<std::string> FgetXattr(int fd, const std::string& name) {
  if (!Allowed(FileOp::kStat)) return std::nullopt;
  return Grown([&](char* data, size_t size) { return ::fgetxattr(fd, name.c_str(), data, size); });
}

int Exchange(const std::string& a, const std::string& b) {
  if (!Allowed(FileOp::kRename)) return -1;
#if defined(__linux__) && defined(RENAME_EXCHANGE)
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
#else
  (void)a;
  (void)b;
  errno = ENOSYS;
  return -1;
#endif
}

int SetBlocking(int fd) {
  if (!Allowed(FileOp::kOpen)) return -1;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) return -1;
  return ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

std::optional<std::string> RealPath(const std::string& path) {
  if (!Allowed(FileOp::kStat)) return std::nullopt;
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  std::string result(real);
  std::free(real);
  return result;
}

std::optional<std::string> ReadLink(const std::string& path) {
  if (!Allowed(FileOp::kStat)) return std::nullopt;
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return std::nullopt;
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::optional<std::string> CurrentFolder() {
  if (!Allowed(FileOp::kStat)) return std::nullopt;
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(std::char_traits<char>::length(buffer.data()));
      return buffer;
    }
    if (errno != ERANGE) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

ssize_t ReadFullAt(int fd, void* data, size_t size, uint64_t offset) {
  auto* bytes = static_cast<char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = PRead(fd, bytes + done, size - done, offset + done);
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

int WriteAll(int fd, const void* data, size_t size, uint64_t offset, bool positional) {
  const auto* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = positional ? PWrite(fd, bytes + done, size - done, offset + done)
                                 : Write(fd, bytes + done, size - done);
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    Reset();
    fd_ = other.Release();
  }
  return *this;
}

int UniqueFd::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

int UniqueFd::Reset() {
  if (fd_ < 0) return 0;
  const int result = Close(Release());
  return result == 0 ? 0 : errno;
}

}  // namespace platform::sys
