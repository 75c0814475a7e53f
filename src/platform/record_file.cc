#include "platform/record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/atomic_replace.h"
#include "platform/cp437.h"
#include "platform/held_file.h"
#include "platform/sys_io.h"

namespace platform {

namespace {

Status EndedEarly(const std::string& path) {
  return Status::Failure(ErrorKind::kReplaced, EIO,
                         FileNameForDisplay(path) +
                             " ended early while it was read (another program changed it?); "
                             "nothing was written");
}

}  // namespace

RecordFile::RecordFile(size_t record_size) : record_size_(record_size) {}

RecordFile::~RecordFile() {
  IgnoreError(Close(), "a destructor cannot report; every write was flushed or replaced whole");
}

Status RecordFile::Open(const std::string& path) {
  IgnoreError(Close(), "opening another file: the old one has nothing unwritten");
  path_ = path;
  for_reading_ = false;
  Status opened = OpenHeldFile(path, true, &fd_, &length_);
  if (opened.ok()) NoteSeen();
  return opened;
}

Status RecordFile::OpenForReading(const std::string& path, bool* held_elsewhere) {
  IgnoreError(Close(), "opening another file: the old one has nothing unwritten");
  path_ = path;
  for_reading_ = true;
  Status opened = OpenFileForReading(path, &fd_, &length_, held_elsewhere);
  if (opened.ok()) NoteSeen();
  return opened;
}

Status RecordFile::Reopen() {
  if (fd_ < 0) return Open(path_);
  if (NameLeadsTo(path_, seen_)) {
    NoteSeen();
    return RefreshLength();
  }
  int fd = -1;
  uint64_t length = 0;
  if (Status s = OpenHeldFile(path_, true, &fd, &length); !s.ok()) return s;
  IgnoreError(Close(), "the old file may already be gone; only the new one matters now");
  fd_ = fd;
  length_ = length;
  NoteSeen();
  return Status();
}

Status RecordFile::CheckCurrent(bool* replaced) {
  *replaced = false;
  if (Status s = CheckOpen(); !s.ok()) return s;
  return CheckHeldFile(fd_, path_, seen_, replaced);
}

void RecordFile::NoteSeen() {
  ++version_;  // whatever was read before may no longer hold
  seen_ = SeeHeldFile(fd_);
}

Status RecordFile::Close() {
  if (fd_ < 0) return Status();
  const int fd = fd_;
  fd_ = -1;
  length_ = 0;
  seen_ = HeldFileSeen{};
  ++version_;
  if (sys::Close(fd) != 0) return Status::FromErrno(errno, path_);
  return Status();
}

Status RecordFile::CloseAndRemove() {
  if (for_reading_) return Close();
  if (fd_ < 0) return Status();
  // Removed while still locked, so that no other copy can have opened it.
  Status removed = RemoveHeldFile(fd_, path_, seen_);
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

Status RecordFile::ReadBytesAt(uint64_t offset, std::span<char> dest, size_t* got) {
  const uint64_t size = dest.size();
  const ssize_t n = sys::ReadFullAt(fd_, dest.data(), size, offset);
  if (n < 0) return Status::FromErrno(errno, path_);
  // Only what lies past the length this object knows reads as spaces: a
  // read that ends before it means the file was cut or rewritten in place
  // meanwhile, and its records must not come back as blank sites.
  const uint64_t on_file = offset < length_ ? std::min<uint64_t>(size, length_ - offset) : 0;
  if (static_cast<uint64_t>(n) < on_file) return EndedEarly(path_);
  *got = static_cast<size_t>(n);
  return Status();
}

Status RecordFile::WriteRecord(uint64_t n, std::span<const char> buffer) {
  if (Status s = CheckOpen(); !s.ok()) return s;
  if (for_reading_) return ReadOnlyRefusal(path_);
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

Status RecordFile::Replace(const std::function<bool(OutputSink&)>& write,
                           uint64_t expected_length) {
  if (for_reading_) return ReadOnlyRefusal(path_);
  return ReplaceRecordFile(*this, write, expected_length);
}

Status RecordFile::CopyFileTo(OutputSink& sink) {
  if (Status s = CheckOpen(); !s.ok()) return s;
  return CopyDescriptorTo(fd_, length_, sink, path_);
}

void RecordFile::AdoptReplacement(int fd, uint64_t length) {
  IgnoreError(Close(), "the old file is already replaced under its name");
  fd_ = fd;
  length_ = length;
  NoteSeen();
}

}  // namespace platform
