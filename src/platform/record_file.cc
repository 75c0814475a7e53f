#include "platform/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/cp437.h"
#include "platform/sys_io.h"

namespace platform {

namespace {

// Opens `path` for reading and writing (created when missing; a dangling
// symbolic link creates the file it points to) and locks it.
Status OpenLocked(const std::string& path, sys::UniqueFd* out, struct stat* st) {
  sys::UniqueFd fd(sys::Open(path, O_RDWR | O_CREAT | O_NOCTTY, 0600));
  if (!fd.valid()) return Status::FromErrno(errno, path);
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
  if (sys::Fstat(fd.get(), st) != 0) return Status::FromErrno(errno, path);
  if (!S_ISREG(st->st_mode)) return Status::FromErrno(EINVAL, path);
  *out = std::move(fd);
  return Status();
}

}  // namespace

RecordFile::RecordFile(size_t record_size) : record_size_(record_size) {}

RecordFile::~RecordFile() {
  IgnoreError(Close(), "a destructor cannot report; every write was flushed or replaced whole");
}

Status RecordFile::Open(const std::string& path) {
  IgnoreError(Close(), "opening another file: the old one has nothing unwritten");
  path_ = path;
  sys::UniqueFd fd;
  struct stat st{};
  if (Status s = OpenLocked(path, &fd, &st); !s.ok()) return s;
  fd_ = fd.Release();
  length_ = static_cast<uint64_t>(st.st_size);
  NoteSeen();
  return Status();
}

Status RecordFile::Reopen() {
  if (fd_ < 0) return Open(path_);
  struct stat by_name;
  if (sys::Stat(path_, &by_name) == 0 && by_name.st_dev == seen_.device &&
      by_name.st_ino == seen_.inode) {
    NoteSeen();
    return RefreshLength();
  }
  sys::UniqueFd fd;
  struct stat st{};
  if (Status s = OpenLocked(path_, &fd, &st); !s.ok()) return s;
  IgnoreError(Close(), "the old file may already be gone; only the new one matters now");
  fd_ = fd.Release();
  length_ = static_cast<uint64_t>(st.st_size);
  NoteSeen();
  return Status();
}

Status RecordFile::CheckCurrent(bool* replaced) {
  *replaced = false;
  if (Status s = CheckOpen(); !s.ok()) return s;
  struct stat held, by_name;
  if (sys::Fstat(fd_, &held) != 0) return Status::FromErrno(errno, path_);
  if (sys::Stat(path_, &by_name) != 0) return Status::FromErrno(errno, path_);
  *replaced = by_name.st_dev != seen_.device || by_name.st_ino != seen_.inode ||
              held.st_size != seen_.size || held.st_mtim.tv_sec != seen_.mtime_seconds ||
              held.st_mtim.tv_nsec != seen_.mtime_nanoseconds;
  return Status();
}

void RecordFile::NoteSeen() {
  ++version_;  // whatever was read before may no longer hold
  struct stat st;
  if (fd_ < 0 || sys::Fstat(fd_, &st) != 0) {
    // Unknown: the next check takes the file up afresh rather than trust it.
    seen_.size = -1;
    return;
  }
  seen_ = Seen{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
               static_cast<int64_t>(st.st_size), static_cast<int64_t>(st.st_mtim.tv_sec),
               static_cast<int64_t>(st.st_mtim.tv_nsec)};
}

Status RecordFile::Close() {
  if (fd_ < 0) return Status();
  const int fd = fd_;
  fd_ = -1;
  length_ = 0;
  seen_ = Seen{};
  ++version_;
  if (sys::Close(fd) != 0) return Status::FromErrno(errno, path_);
  return Status();
}

Status RecordFile::CloseAndRemove() {
  if (fd_ < 0) return Status();
  Status removed;
  // Removed while still locked, so that no other copy can have opened it.
  struct stat held, target;
  const std::optional<std::string> real = sys::RealPath(path_);
  if (real && sys::Fstat(fd_, &held) == 0 && sys::Lstat(*real, &target) == 0 &&
      held.st_dev == target.st_dev && held.st_ino == target.st_ino) {
    if (sys::Unlink(*real) != 0) removed = Status::FromErrno(errno, path_);
  }
  Status closed = Close();
  return removed.ok() ? closed : removed;
}

Status RecordFile::CheckOpen() const {
  if (fd_ < 0) return Status::FromErrno(EBADF, path_);
  return Status();
}

std::optional<FileId> RecordFile::Id() const {
  struct stat st;
  if (fd_ < 0 || sys::Fstat(fd_, &st) != 0) return std::nullopt;
  return FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

Status RecordFile::RefreshLength() {
  if (Status s = CheckOpen(); !s.ok()) return s;
  struct stat st;
  if (sys::Fstat(fd_, &st) != 0) return Status::FromErrno(errno, path_);
  length_ = static_cast<uint64_t>(st.st_size);
  return Status();
}

Status RecordFile::ReadRecord(uint64_t n, std::span<char> buffer, size_t* real_bytes) {
  std::vector<char> record(record_size_);
  if (Status s = ReadRecords(n, 1, record, real_bytes); !s.ok()) return s;
  std::copy(record.begin(), record.end(), buffer.begin());
  return Status();
}

Status RecordFile::ReadRecords(uint64_t first, uint64_t count, std::span<char> dest,
                               size_t* real_bytes) {
  if (real_bytes != nullptr) *real_bytes = 0;
  if (Status s = CheckOpen(); !s.ok()) return s;
  const uint64_t size = count * record_size_;
  if (first < 1 || dest.size() < size) return Status::FromErrno(EINVAL, path_);
  const ssize_t n = sys::ReadFullAt(fd_, dest.data(), size, (first - 1) * record_size_);
  if (n < 0) return Status::FromErrno(errno, path_);
  std::fill(dest.begin() + n, dest.begin() + static_cast<ptrdiff_t>(size), ' ');
  if (real_bytes != nullptr) *real_bytes = static_cast<size_t>(n);
  return Status();
}

Status RecordFile::WriteRecord(uint64_t n, std::span<const char> buffer) {
  if (Status s = CheckOpen(); !s.ok()) return s;
  if (n < 1 || buffer.size() < record_size_) return Status::FromErrno(EINVAL, path_);
  const uint64_t offset = (n - 1) * record_size_;
  const int error = sys::WriteAll(fd_, buffer.data(), record_size_, offset, true);
  NoteSeen();  // our own write, whole or partial
  if (error != 0) {
    // A partial write may have lengthened the file.
    IgnoreError(RefreshLength(), "the write's own failure is the one reported");
    return Status::FromErrno(error, path_);
  }
  length_ = std::max(length_, offset + record_size_);
  return Status();
}

Status RecordFile::Flush() {
  if (Status s = CheckOpen(); !s.ok()) return s;
  if (sys::Fsync(fd_) != 0) return Status::FromErrno(errno, path_);
  return Status();
}

void RecordFile::AdoptReplacement(int fd, uint64_t length) {
  IgnoreError(Close(), "the old file is already replaced under its name");
  fd_ = fd;
  length_ = length;
  NoteSeen();
}

}  // namespace platform
