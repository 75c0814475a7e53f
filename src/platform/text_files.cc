#include "platform/text_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/sys_io.h"

namespace platform {

namespace {

template <class Text>
std::optional<Text> ReadWhole(const std::string& path, size_t max_bytes, Text bytes) {
  // O_NONBLOCK: a FIFO must not hang the program; it is refused below anyway.
  sys::UniqueFd fd(sys::Open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) return std::nullopt;
  struct stat st;
  if (sys::Fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (static_cast<uint64_t>(st.st_size) > max_bytes) return std::nullopt;
  // Read one byte past the size seen, to notice a file that grew meanwhile.
  bytes.resize(static_cast<size_t>(st.st_size) + 1);
  const ssize_t n = sys::ReadFullAt(fd.get(), bytes.data(), bytes.size(), 0);
  if (n < 0 || static_cast<size_t>(n) > max_bytes) return std::nullopt;
  bytes.resize(static_cast<size_t>(n));
  return bytes;
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, size_t max_bytes) {
  return ReadWhole(path, max_bytes, std::string());
}

std::optional<std::pmr::string> ReadWholeFile(const std::string& path, size_t max_bytes,
                                              std::pmr::memory_resource* memory) {
  return ReadWhole(path, max_bytes, std::pmr::string(memory));
}

std::string WhyUnreadable(const std::string& path, size_t max_bytes) {
  // Opened as ReadWholeFile opens it, so that the answer is the one it met.
  sys::UniqueFd fd(sys::Open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) {
    if (errno == ENOENT || errno == ENOTDIR) return "";
    return ErrnoText(errno);
  }
  struct stat st;
  if (sys::Fstat(fd.get(), &st) != 0) return ErrnoText(errno);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (static_cast<uint64_t>(st.st_size) > max_bytes) {
    constexpr size_t kMiB = size_t{1} << 20;
    return "larger than " + (max_bytes % kMiB == 0 ? std::to_string(max_bytes / kMiB) + " MiB"
                                                   : std::to_string(max_bytes) + " bytes");
  }
  return "";
}

bool ReadFileStart(const std::string& path, std::span<uint8_t> start) {
  sys::UniqueFd fd(sys::Open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) return false;
  struct stat st;
  if (sys::Fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const ssize_t n = sys::ReadFullAt(fd.get(), start.data(), start.size(), 0);
  return n == static_cast<ssize_t>(start.size());
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return sys::Stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool IsSymbolicLink(const std::string& path) {
  struct stat st;
  return sys::Lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

Status CheckRegularFile(const std::string& path, bool* regular) {
  struct stat st;
  *regular = false;
  if (sys::Stat(path, &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Status();
    return Status::FromErrno(errno, path);
  }
  *regular = S_ISREG(st.st_mode);
  return Status();
}

std::optional<uint64_t> FileLength(const std::string& path) {
  struct stat st;
  if (sys::Stat(path, &st) != 0) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

Status DeleteFile(const std::string& path) {
  if (sys::Unlink(path) != 0) return Status::FromErrno(errno, path);
  return Status();
}

Status RenameFile(const std::string& from, const std::string& to) {
  if (sys::Rename(from, to) != 0) {
    return Status::FromErrno(errno, from);
  }
  return Status();
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (sys::Stat(a, &sa) != 0 || sys::Stat(b, &sb) != 0) {
    return false;
  }
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace platform
