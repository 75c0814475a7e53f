#include "platform/atomic_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/cp437.h"
#include "platform/fd_writer.h"
#include "platform/file_attributes.h"
#include "platform/link_path.h"
#include "platform/sys_io.h"
#include "platform/work_file.h"

namespace platform {
namespace {

// A running checksum of a byte stream, the same however the stream is cut
// into pieces. It is taken twice over every rewrite of the data file (as
// written and as read back), so it must cost little beside the copy itself:
// four independent lanes mix one 8-byte word each per step, which keeps the
// multipliers busy instead of waiting on one long chain of byte steps.
class Checksum {
 public:
  void Add(std::string_view bytes) {
    size_t at = 0;
    if (pending_ > 0) {
      at = std::min(bytes.size(), kBlock - pending_);
      std::memcpy(block_ + pending_, bytes.data(), at);
      pending_ += at;
      if (pending_ < kBlock) return;
      Mix(block_);
      pending_ = 0;
    }
    for (; bytes.size() - at >= kBlock; at += kBlock) Mix(bytes.data() + at);
    pending_ = bytes.size() - at;
    std::memcpy(block_, bytes.data() + at, pending_);
  }

  uint64_t Value() const {
    uint64_t sum = kByteMultiplier;
    for (int i = 0; i < kLanes; ++i) sum = (sum ^ lanes_[i]) * kWordMultiplier;
    for (size_t i = 0; i < pending_; ++i) {
      sum = (sum ^ static_cast<uint8_t>(block_[i])) * kByteMultiplier;
    }
    return sum;
  }

 private:
  static constexpr int kLanes = 4;
  static constexpr size_t kBlock = kLanes * sizeof(uint64_t);
  static constexpr uint64_t kWordMultiplier = 0x9e3779b97f4a7c15ull;
  static constexpr uint64_t kByteMultiplier = 1099511628211ull;

  void Mix(const char* block) {
    for (int i = 0; i < kLanes; ++i) {
      uint64_t word;
      std::memcpy(&word, block + i * sizeof(uint64_t), sizeof word);
      const uint64_t mixed = (lanes_[i] ^ word) * kWordMultiplier;
      lanes_[i] = mixed ^ (mixed >> 29);
    }
  }

  uint64_t lanes_[kLanes] = {0x243f6a8885a308d3ull, 0x13198a2e03707344ull, 0xa4093822299f31d0ull,
                             0x082efa98ec4e6c89ull};
  char block_[kBlock];
  size_t pending_ = 0;
};

// The work file's sink: buffered writes plus a running checksum.
class WorkFileSink : public OutputSink {
 public:
  WorkFileSink(int fd, std::string subject) : writer_(fd, 0, true, std::move(subject)) {}

  Status Write(std::string_view bytes) override {
    if (!writer_.status().ok()) return writer_.status();
    checksum_.Add(bytes);
    return writer_.Write(bytes);
  }

  FdWriter& writer() { return writer_; }
  uint64_t checksum() const { return checksum_.Value(); }

 private:
  FdWriter writer_;
  Checksum checksum_;
};

// The file the name finally leads to, so that a link is not replaced by a file.
std::string ResolveTarget(const std::string& native) {
  struct stat st;
  if (sys::Lstat(native, &st) != 0 || !S_ISLNK(st.st_mode)) return native;
  return sys::RealPath(native).value_or(native);
}

Status Mismatch(const std::string& subject, std::string_view what) {
  return Status::Failure(ErrorKind::kMismatch, EIO,
                         FileNameForDisplay(subject) + ": " + std::string(what));
}

// Checks the flushed work file against what was written.
Status VerifyWorkFile(int fd, const std::string& subject, uint64_t expected_length,
                      uint64_t expected_checksum) {
  struct stat st;
  if (sys::Fstat(fd, &st) != 0) return Status::FromErrno(errno, subject);
  if (static_cast<uint64_t>(st.st_size) != expected_length) {
    return Mismatch(subject, "the written file has the wrong length");
  }
  std::string block(64 * 1024, '\0');
  Checksum checksum;
  uint64_t offset = 0;
  while (offset < expected_length) {
    const size_t want =
        static_cast<size_t>(std::min<uint64_t>(block.size(), expected_length - offset));
    const ssize_t n = sys::ReadFullAt(fd, block.data(), want, offset);
    if (n < 0) return Status::FromErrno(errno, subject);
    if (n == 0) break;
    checksum.Add(std::string_view(block.data(), static_cast<size_t>(n)));
    offset += static_cast<uint64_t>(n);
  }
  if (offset != expected_length || checksum.Value() != expected_checksum) {
    return Mismatch(subject, "the written file does not read back as written");
  }
  return Status();
}

// The file whose owner, mode and attributes the new one takes: the held
// one, or what stands under the name now (nothing for a new file, which
// stays 0600).
sys::UniqueFd AttributeSource(const std::string& native_target, const HeldTarget* held) {
  if (held != nullptr) return sys::UniqueFd(dup(held->fd));
  return sys::UniqueFd(sys::Open(native_target, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
}

// Everything up to and including the exchange and the folder flush. On
// success (and with kNotDurable) *new_file holds the new file, open and
// locked.
Status Replace(const std::string& target, const ContentsWriter& write_contents,
               uint64_t expected_length, const HeldTarget* held, sys::UniqueFd* new_file,
               uint64_t* new_length, std::string* not_kept) {
  const std::string native_target = ResolveTarget(target);
  const std::string folder = FolderOf(native_target);
  // Messages name the file the user knows; the work file is ours.
  const std::string& subject = target;
  not_kept->clear();

  WorkFile work;
  if (Status s = work.Create(folder, subject); !s.ok()) return s;

  Status status;
  {
    WorkFileSink sink(work.fd(), subject);
    const bool completed = write_contents(sink);
    status = sink.writer().Flush();
    if (status.ok() && !completed) {
      status = Status::Failure(ErrorKind::kCancelled, ECANCELED,
                               "Writing " + FileNameForDisplay(subject) + " stopped");
    }
    const uint64_t written = sink.writer().written();
    if (status.ok() && expected_length != kLengthAsWritten && written != expected_length) {
      status = Mismatch(subject, "the contents have the wrong length");
    }
    if (status.ok()) {
      if (sys::UniqueFd source = AttributeSource(native_target, held); source.valid()) {
        *not_kept = CopyFileAttributes(source.get(), work.fd());
      }
    }
    if (status.ok() && sys::Fsync(work.fd()) != 0) status = Status::FromErrno(errno, subject);
    if (status.ok()) status = VerifyWorkFile(work.fd(), subject, written, sink.checksum());
    if (new_length != nullptr) *new_length = written;
  }
  if (!status.ok()) return status;  // the work file is gone with `work`
  status =
      work.TakePlaceOf(native_target, target, held ? &held->seen : nullptr, held ? held->fd : -1);
  // Still open only when the new file took the name.
  if (work.is_open()) *new_file = sys::UniqueFd(work.Release());
  if (!status.ok()) return status;
  return FlushFolder(folder, target);
}

}  // namespace

Status ReplaceFile(const std::string& target, const ContentsWriter& write_contents,
                   uint64_t expected_length) {
  sys::UniqueFd new_file;
  std::string not_kept;
  return Replace(target, write_contents, expected_length, nullptr, &new_file, nullptr, &not_kept);
}

Status ReplaceRecordFile(RecordFile& file, const ContentsWriter& write_contents,
                         uint64_t expected_length) {
  sys::UniqueFd new_file;
  uint64_t new_length = 0;
  const HeldTarget held{file.fd_, file.seen_};
  std::string not_kept;
  Status status = Replace(file.path(), write_contents, expected_length, &held, &new_file,
                          &new_length, &not_kept);
  if (new_file.valid()) {
    file.AdoptReplacement(new_file.Release(), new_length);
    file.NoteNotKept(std::move(not_kept));
  }
  return status;
}

Status ReplaceFileKeepingOpen(const std::string& target, const ContentsWriter& write_contents,
                              uint64_t expected_length, int* new_fd, const HeldTarget* held,
                              std::string* not_kept) {
  sys::UniqueFd new_file;
  std::string lost;
  Status status = Replace(target, write_contents, expected_length, held, &new_file, nullptr, &lost);
  *new_fd = new_file.valid() ? new_file.Release() : -1;
  if (not_kept != nullptr) *not_kept = *new_fd >= 0 ? lost : std::string();
  return status;
}

}  // namespace platform
