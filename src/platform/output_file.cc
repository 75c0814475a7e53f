#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

#include "platform/cp437.h"
#include "platform/link_path.h"
#include "platform/site_memory.h"
#include "platform/sys_io.h"

namespace platform {
namespace {

constexpr size_t kCopyBlock = 256 * 1024;

Status IsTheDataFile(const std::string& name) {
  return Status::Failure(ErrorKind::kSystem, EINVAL,
                         FileNameForDisplay(name) + " is the open data file; choose another name");
}

// Whether the name (links followed) leads to the open data file: the same
// file now, or the place the data file's own name leads to (which a
// dangling link may name before anything is there).
Status CheckNotDataFile(const std::string& name, const std::string& target, bool exists,
                        const struct stat& st, const RecordStore& data_file) {
  if (!data_file.is_open()) return Status();
  const std::optional<FileId> id = data_file.Id();
  if (!id) return Status::FromErrno(errno, data_file.path());
  if (exists && FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)} == *id) {
    return IsTheDataFile(name);
  }
  const std::optional<std::string> data_name = FollowLinks(data_file.path());
  if (data_name && CanonicalName(*data_name) == CanonicalName(target)) return IsTheDataFile(name);
  return Status();
}

}  // namespace

Status CheckNotTheDataFile(const std::string& name, const RecordStore* data_file) {
  if (data_file == nullptr) return Status();
  const std::optional<std::string> followed = FollowLinks(name);
  if (!followed) return Status::FromErrno(errno, name);
  struct stat st {};
  const bool exists = sys::Stat(*followed, &st) == 0;
  if (!exists && errno != ENOENT) return Status::FromErrno(errno, name);
  return CheckNotDataFile(name, *followed, exists, st, *data_file);
}

OutputFile::~OutputFile() { Abandon(); }

void OutputFile::Abandon() {
  writer_.reset();
  work_.Discard();
  if (direct_fd_ >= 0) sys::Close(direct_fd_);
  direct_fd_ = -1;
}

Status OutputFile::Open(const std::string& name, const OutputOptions& options) {
  Abandon();
  name_ = name;
  if (options.follow_links) {
    const std::optional<std::string> followed = FollowLinks(name);
    if (!followed) return Status::FromErrno(errno, name);
    target_ = *followed;
  } else {
    target_ = name;
  }
  struct stat st {};
  bool exists = (options.follow_links ? sys::Stat(target_, &st) : sys::Lstat(target_, &st)) == 0;
  if (!exists && errno != ENOENT) return Status::FromErrno(errno, name);
  if (exists && !options.follow_links && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    exists = false;  // the rename in Close replaces it
  }
  if (options.data_file != nullptr) {
    if (Status s = CheckNotDataFile(name, target_, exists, st, *options.data_file); !s.ok()) {
      return s;
    }
  }
  if (exists && S_ISDIR(st.st_mode)) return Status::FromErrno(EISDIR, name);
  if (exists && !S_ISREG(st.st_mode))
    return OpenDirect(target_, S_ISFIFO(st.st_mode), options.memory);

  if (Status s = work_.Create(FolderOf(target_), name); !s.ok()) return s;
  writer_.emplace(work_.fd(), 0, true, name, options.memory);
  if (exists && options.mode != OutputMode::kReplace) {
    if (Status s = CopyOldContents(target_, options.mode, options.memory); !s.ok()) {
      Abandon();
      return s;
    }
  }
  return Status();
}

Status OutputFile::OpenDirect(const std::string& native, bool fifo,
                              std::pmr::memory_resource* memory) {
  // A FIFO nobody reads would hold the program until someone does.
  const int flags = O_WRONLY | O_NOCTTY | (fifo ? O_NONBLOCK : 0);
  sys::UniqueFd fd(sys::Open(native, flags));
  if (!fd.valid()) {
    if (fifo && errno == ENXIO) {
      return Status::Failure(ErrorKind::kSystem, ENXIO,
                             FileNameForDisplay(name_) + ": no program reads this FIFO");
    }
    return Status::FromErrno(errno, name_);
  }
  if (fifo && sys::SetBlocking(fd.get()) != 0) return Status::FromErrno(errno, name_);
  direct_fd_ = fd.Release();
  writer_.emplace(direct_fd_, 0, false, name_, memory);
  return Status();
}

Status OutputFile::CopyOldContents(const std::string& native, OutputMode mode,
                                   std::pmr::memory_resource* memory) {
  sys::UniqueFd old(sys::Open(native, O_RDONLY | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK));
  if (!old.valid()) return Status::FromErrno(errno, name_);
  struct stat st;
  if (sys::Fstat(old.get(), &st) != 0) return Status::FromErrno(errno, name_);
  if (!S_ISREG(st.st_mode)) return Status::FromErrno(EINVAL, name_);
  uint64_t length = static_cast<uint64_t>(st.st_size);
  if (mode == OutputMode::kAppendBeforeCtrlZ && length > 0) {
    char last = 0;
    const ssize_t n = sys::PRead(old.get(), &last, 1, length - 1);
    if (n < 0) return Status::FromErrno(errno, name_);
    if (n == 1 && last == '\x1A') --length;
  }
  // An old export holds passwords as much as the new one.
  std::pmr::string block(kCopyBlock, '\0', memory);
  Status copied = CopyBlocks(old.get(), length, block);
  ReleaseText(block);
  return copied;
}

Status OutputFile::CopyBlocks(int old, uint64_t length, std::pmr::string& block) {
  for (uint64_t offset = 0; offset < length;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(block.size(), length - offset));
    const ssize_t n = sys::ReadFullAt(old, block.data(), want, offset);
    if (n < 0) return Status::FromErrno(errno, name_);
    if (n == 0) break;  // it shrank meanwhile
    if (Status s = writer_->Write(std::string_view(block.data(), static_cast<size_t>(n)));
        !s.ok()) {
      return s;
    }
    offset += static_cast<uint64_t>(n);
  }
  return Status();
}

Status OutputFile::Write(std::string_view bytes) {
  if (!writer_) return Status::FromErrno(EBADF, name_);
  return writer_->Write(bytes);
}

Status OutputFile::Close() {
  if (!writer_) return Status();
  Status status = writer_->Flush();
  writer_.reset();
  if (direct_fd_ >= 0) {
    const int fd = direct_fd_;
    direct_fd_ = -1;
    if (sys::Close(fd) != 0 && status.ok()) status = Status::FromErrno(errno, name_);
    return status;
  }
  if (status.ok() && sys::Fsync(work_.fd()) != 0) status = Status::FromErrno(errno, name_);
  if (status.ok()) status = work_.RenameOver(target_, name_);
  if (!status.ok()) {
    work_.Discard();
    return status;
  }
  // Flushed before the rename: a failing close loses nothing.
  sys::Close(work_.Release());
  return FlushFolder(FolderOf(target_), name_);
}

bool IsPrinterPortName(std::string_view name) {
  if (name.size() < 4 || name.back() != ':') return false;
  for (size_t i = 0; i < 3; ++i) {
    if ((name[i] & ~0x20) != "LPT"[i]) return false;
  }
  return true;
}

std::unique_ptr<OutputStream> OpenOutput(const std::string& name, const OutputOptions& options,
                                         Status* status) {
  if (IsPrinterDevice(name)) {
    auto printer = std::make_unique<PrinterOutput>();
    *status = printer->Open(name, options.printer_routes, options.memory);
    if (!status->ok()) return nullptr;
    return printer;
  }
  if (IsPrinterPortName(name)) {
    *status = Status::Failure(
        ErrorKind::kSystem, ENODEV,
        FileNameForDisplay(name) + " is not a printer port (the ports are LPT1:, LPT2: and LPT3:)");
    return nullptr;
  }
  auto file = std::make_unique<OutputFile>();
  *status = file->Open(name, options);
  if (!status->ok()) return nullptr;
  return file;
}

}  // namespace platform
