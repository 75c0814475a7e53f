// The system calls of the platform layer, each behind the fault seam
// (fault_injection.h). Internal to src/platform: nothing above this layer
// includes it. Paths are the system's own bytes, here as in the public
// headers. Each call returns what the system call returns and leaves errno
// set on failure; EINTR is retried.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::sys {

int Open(const std::string& path, int flags, mode_t mode = 0);
ssize_t PRead(int fd, void* data, size_t size, uint64_t offset);
ssize_t Write(int fd, const void* data, size_t size);
ssize_t PWrite(int fd, const void* data, size_t size, uint64_t offset);
int Fsync(int fd);
// Asks the system to start writing bytes [offset, offset + length) of a file
// to the disk now, without waiting: a hint that lets a long write overlap
// with its own writeback, so that the flush at the end waits for less. It
// flushes nothing by itself and reports nothing; Fsync stays the only flush.
void StartWriteback(int fd, uint64_t offset, uint64_t length);
// The descriptor is released even when the close reports an error.
int Close(int fd);
int Rename(const std::string& from, const std::string& to);
int Unlink(const std::string& path);
int Ftruncate(int fd, uint64_t length);
int Flock(int fd, int operation);
int Fstat(int fd, struct stat* st);
int Stat(const std::string& path, struct stat* st);
int Lstat(const std::string& path, struct stat* st);
int Fchmod(int fd, mode_t mode);
// The seam counts these as kChmod: they change what the file is, not its bytes.
int Fchown(int fd, uid_t owner, gid_t group);
int FsetXattr(int fd, const std::string& name, const std::string& value);
// The names of a file's extended attributes and one attribute's value (seen
// by the seam as kStat); nullopt (errno set) on failure.
std::optional<std::string> FlistXattr(int fd);
std::optional<std::string> FgetXattr(int fd, const std::string& name);
// Swaps what two names in the same file system lead to, in one step
// (renameat2 with RENAME_EXCHANGE; the seam's kRename). Fails with EINVAL,
// ENOSYS or EOPNOTSUPP where the file system cannot.
int Exchange(const std::string& a, const std::string& b);
// Clears O_NONBLOCK, once an open that must not wait is done.
int SetBlocking(int fd);
// The canonical form of a path, the target of a symbolic link and the current
// folder; nullopt (errno set) on failure.
std::optional<std::string> RealPath(const std::string& path);
std::optional<std::string> ReadLink(const std::string& path);
std::optional<std::string> CurrentFolder();

// Reads until `size` bytes or the end of the file; the count read, or -1.
ssize_t ReadFullAt(int fd, void* data, size_t size, uint64_t offset);
// Writes all bytes (at `offset` when positional, else at the descriptor's
// position); 0 or an errno value.
int WriteAll(int fd, const void* data, size_t size, uint64_t offset, bool positional);

// Owns a file descriptor; closes it (through the seam) when destroyed.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Release();
  // Closes the descriptor; 0 or the errno of the close.
  int Reset();

 private:
  int fd_ = -1;
};

}  // namespace platform::sys
