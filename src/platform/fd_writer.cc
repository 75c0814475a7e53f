#include "platform/fd_writer.h"

#include <signal.h>

#include <ctime>
#include <utility>

#include "platform/site_memory.h"
#include "platform/sys_io.h"

namespace platform {
namespace {

// While alive, a reader that went away (a spooler that died, a closed pipe)
// makes writes fail with EPIPE instead of killing the program with SIGPIPE.
class SigpipeBlock {
 public:
  SigpipeBlock() {
    sigemptyset(&pipe_set_);
    sigaddset(&pipe_set_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_set_, &old_);
  }
  ~SigpipeBlock() {
    if (!sigismember(&old_, SIGPIPE)) {
      const timespec zero{};
      while (sigtimedwait(&pipe_set_, nullptr, &zero) == SIGPIPE) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;

 private:
  sigset_t pipe_set_;
  sigset_t old_;
};

}  // namespace

int FdWriter::WriteOut(std::string_view bytes) {
  if (positional_) return sys::WriteAll(fd_, bytes.data(), bytes.size(), offset_, true);
  SigpipeBlock block;
  return sys::WriteAll(fd_, bytes.data(), bytes.size(), 0, false);
}

FdWriter::FdWriter(int fd, uint64_t offset, bool positional, std::string subject,
                   std::pmr::memory_resource* memory)
    : fd_(fd),
      offset_(offset),
      writeback_from_(offset),
      positional_(positional),
      subject_(std::move(subject)),
      buffer_(memory) {
  // Whole from the start: a buffer that grows leaves its earlier copies in
  // freed memory.
  buffer_.reserve(kBufferSize);
}

FdWriter::~FdWriter() { ReleaseText(buffer_); }

void FdWriter::KickWriteback() {
  // A table or an export of several megabytes is then mostly on its way to
  // the disk by the time the flush that must follow asks for all of it.
  if (!positional_ || offset_ - writeback_from_ < kWritebackBytes) return;
  sys::StartWriteback(fd_, writeback_from_, offset_ - writeback_from_);
  writeback_from_ = offset_;
}

Status FdWriter::Write(std::string_view bytes) {
  if (!status_.ok()) return status_;
  written_ += bytes.size();
  if (buffer_.size() + bytes.size() <= kBufferSize) {
    buffer_.append(bytes);
    return status_;
  }
  if (Status s = Flush(); !s.ok()) return s;
  if (bytes.size() >= kBufferSize) {
    if (const int error = WriteOut(bytes)) {
      status_ = Status::FromErrno(error, subject_);
    } else {
      offset_ += bytes.size();
      KickWriteback();
    }
    return status_;
  }
  buffer_.assign(bytes);
  return status_;
}

Status FdWriter::Flush() {
  if (!status_.ok() || buffer_.empty()) return status_;
  if (const int error = WriteOut(buffer_)) {
    status_ = Status::FromErrno(error, subject_);
  } else {
    offset_ += buffer_.size();
    KickWriteback();
  }
  buffer_.clear();
  return status_;
}

}  // namespace platform
