#include "platform/text_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/sys_io.h"

namespace platform {

std::optional<std::string> ReadWholeFile(const std::string& path, size_t max_bytes) {
  // O_NONBLOCK: a FIFO must not hang the program; it is refused below anyway.
  sys::UniqueFd fd(sys::Open(sys::NativePath(path), O_RDONLY | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) return std::nullopt;
  struct stat st;
  if (sys::Fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (static_cast<uint64_t>(st.st_size) > max_bytes) return std::nullopt;
  // Read one byte past the size seen, to notice a file that grew meanwhile.
  std::string bytes(static_cast<size_t>(st.st_size) + 1, '\0');
  const ssize_t n = sys::ReadFullAt(fd.get(), bytes.data(), bytes.size(), 0);
  if (n < 0 || static_cast<size_t>(n) > max_bytes) return std::nullopt;
  bytes.resize(static_cast<size_t>(n));
  return bytes;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return sys::Stat(sys::NativePath(path), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<uint64_t> FileLength(const std::string& path) {
  struct stat st;
  if (sys::Stat(sys::NativePath(path), &st) != 0) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

Status DeleteFile(const std::string& path) {
  if (sys::Unlink(sys::NativePath(path)) != 0) return Status::FromErrno(errno, path);
  return Status();
}

Status RenameFile(const std::string& from, const std::string& to) {
  if (sys::Rename(sys::NativePath(from), sys::NativePath(to)) != 0) {
    return Status::FromErrno(errno, from);
  }
  return Status();
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (sys::Stat(sys::NativePath(a), &sa) != 0 || sys::Stat(sys::NativePath(b), &sb) != 0) {
    return false;
  }
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

OutputFile::~OutputFile() {
  IgnoreError(Close(), "a destructor cannot report; callers that care close first");
}

Status OutputFile::Open(const std::string& path, OutputMode mode) {
  IgnoreError(Close(), "a previous output the caller did not close was given up");
  const std::string native = sys::NativePath(path);
  const int flags = O_CREAT | O_NOCTTY | (mode == OutputMode::kCreate ? O_TRUNC : 0);
  // Looking for the Ctrl-Z needs read access; a write-only file is appended to.
  sys::UniqueFd fd;
  if (mode == OutputMode::kAppendBeforeCtrlZ) {
    fd = sys::UniqueFd(sys::Open(native, flags | O_RDWR, 0600));
  }
  const bool readable = fd.valid();
  if (!readable && (mode != OutputMode::kAppendBeforeCtrlZ || errno == EACCES)) {
    fd = sys::UniqueFd(sys::Open(native, flags | O_WRONLY, 0600));
  }
  if (!fd.valid()) return Status::FromErrno(errno, path);
  struct stat st;
  if (sys::Fstat(fd.get(), &st) != 0) return Status::FromErrno(errno, path);
  // Devices and pipes named as files take their bytes in order.
  const bool positional = S_ISREG(st.st_mode);
  uint64_t offset = 0;
  if (mode != OutputMode::kCreate && positional) {
    offset = static_cast<uint64_t>(st.st_size);
    if (readable && offset > 0) {
      char last = 0;
      const ssize_t n = sys::PRead(fd.get(), &last, 1, offset - 1);
      if (n < 0) return Status::FromErrno(errno, path);
      if (n == 1 && last == '\x1A') --offset;
    }
  }
  fd_ = fd.Release();
  path_ = path;
  writer_.emplace(fd_, offset, positional, path);
  return Status();
}

Status OutputFile::Write(std::string_view bytes) {
  if (!writer_) return Status::FromErrno(EBADF, path_);
  return writer_->Write(bytes);
}

Status OutputFile::Close() {
  if (fd_ < 0) return Status();
  Status status = writer_->Flush();
  const int fd = fd_;
  fd_ = -1;
  if (sys::Close(fd) != 0 && status.ok()) status = Status::FromErrno(errno, path_);
  writer_.reset();
  return status;
}

}  // namespace platform
