#include "platform/sealed_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/atomic_replace.h"
#include "platform/core_dumps.h"
#include "platform/cp437.h"
#include "platform/held_file.h"
#include "platform/record_file.h"
#include "platform/sys_io.h"
#include "platform/text_files.h"

namespace platform {
namespace {

// The new table as a writer produces it, kept in secure memory.
class SecureSink : public OutputSink {
 public:
  // Writes into `spare` when it has room (it is written over, never read).
  // With kLengthAsWritten the table grows as it is written; `room` is the
  // size taken first.
  SecureSink(uint64_t expected, SecureBytes spare, uint64_t room)
      : expected_(expected), bytes_(std::move(spare)) {
    if (!bytes_.Resize((expected == kLengthAsWritten ? room : expected) + 1)) bytes_.Wipe();
  }

  Status Write(std::string_view piece) override {
    if (bytes_.empty()) {
      return Status::Failure(ErrorKind::kSystem, ENOMEM, "No memory for the new sites");
    }
    if (expected_ != kLengthAsWritten && piece.size() > expected_ - used_) {
      overflow_ = true;
      return Status::Failure(ErrorKind::kMismatch, EIO, "The new sites have the wrong length");
    }
    if (used_ + piece.size() + 1 > bytes_.size()) {
      // Doubling keeps the moves (each a copy and a wipe) few.
      const uint64_t grown = std::max<uint64_t>(used_ + piece.size() + 1, 2 * bytes_.size());
      if (!bytes_.Resize(grown)) {
        return Status::Failure(ErrorKind::kSystem, ENOMEM, "No memory for the new sites");
      }
    }
    std::memcpy(bytes_.data() + used_, piece.data(), piece.size());
    used_ += piece.size();
    return Status();
  }

  bool complete() const {
    if (overflow_) return false;
    return expected_ == kLengthAsWritten ? used_ % kRecordSize == 0 : used_ == expected_;
  }
  bool overflowed() const { return overflow_; }
  SecureBytes Take() {
    bytes_.Resize(used_);
    return std::move(bytes_);
  }

 private:
  uint64_t expected_;
  uint64_t used_ = 0;
  bool overflow_ = false;
  SecureBytes bytes_;  // one spare byte, so that an empty table still has memory
};

Status ReadWholeFile(int fd, uint64_t length, const std::string& subject,
                     std::vector<uint8_t>* bytes) {
  bytes->assign(length, 0);
  const ssize_t n = sys::ReadFullAt(fd, bytes->data(), length, 0);
  if (n < 0) return Status::FromErrno(errno, subject);
  bytes->resize(static_cast<size_t>(n));
  return Status();
}

bool WriteImage(OutputSink& sink, const std::vector<uint8_t>& image) {
  constexpr size_t kPiece = 256 * 1024;
  for (size_t at = 0; at < image.size(); at += kPiece) {
    const size_t n = std::min(kPiece, image.size() - at);
    if (!sink.Write(std::string_view(reinterpret_cast<const char*>(image.data()) + at, n)).ok()) {
      return false;
    }
  }
  return true;
}

}  // namespace

SealedFile::SealedFile(const SealPolicy& policy) : policy_(policy) {}

SealedFile::~SealedFile() { IgnoreError(Close(), "nothing of the file is left to write"); }

Status SealedFile::Open(const std::string& path) {
  IgnoreError(Close(), "nothing of the file is left to write");
  path_ = path;
  KeepSecretsOutOfCoreDumps();
  int fd = -1;
  uint64_t length = 0;
  if (Status s = OpenHeldFile(path, false, &fd, &length); !s.ok()) return s;
  for_reading_ = false;
  return TakeOpened(path, fd, length);
}

Status SealedFile::OpenForReading(const std::string& path, bool* held_elsewhere) {
  IgnoreError(Close(), "nothing of the file is left to write");
  path_ = path;
  KeepSecretsOutOfCoreDumps();
  int fd = -1;
  uint64_t length = 0;
  if (Status s = OpenFileForReading(path, &fd, &length, held_elsewhere); !s.ok()) return s;
  for_reading_ = true;
  return TakeOpened(path, fd, length);
}

Status SealedFile::TakeOpened(const std::string& path, int fd, uint64_t length) {
  sys::UniqueFd held(fd);
  // The header and the length tell whether the whole file is worth reading.
  std::vector<uint8_t> start;
  if (Status s = ReadWholeFile(fd, std::min<uint64_t>(length, kSealHeaderSize), path, &start);
      !s.ok()) {
    return s;
  }
  SealHeader header;
  if (Status s = ParseSealHeader(start, length, policy_, path, &header); !s.ok()) return s;
  header_ = header;
  file_length_ = length;
  record_bytes_ = length - header.size() - kSealTagSize;
  fd_ = held.Release();
  NoteSeen();
  return Status();
}

void SealedFile::NoteSeen() {
  ++version_;
  seen_ = SeeHeldFile(fd_);
}

Status SealedFile::Reopen() {
  if (fd_ < 0) return Open(path_);
  // The name may still lead to the held file, which another program wrote
  // into past the lock: a second descriptor would not get the lock.
  const bool same_file = NameLeadsTo(path_, seen_);
  sys::UniqueFd opened;
  int fd = fd_;
  uint64_t length = 0;
  if (same_file) {
    struct stat st;
    if (sys::Fstat(fd_, &st) != 0) return Status::FromErrno(errno, path_);
    length = static_cast<uint64_t>(st.st_size);
  } else {
    if (Status s = OpenHeldFile(path_, false, &fd, &length); !s.ok()) return s;
    opened = sys::UniqueFd(fd);
  }
  std::vector<uint8_t> file;
  if (Status s = ReadWholeFile(fd, length, path_, &file); !s.ok()) return s;
  SealHeader header;
  if (Status s = ParseSealHeader(file, file.size(), policy_, path_, &header); !s.ok()) return s;
  SecureBytes table;
  SecureBytes key;
  if (unsealed_) {
    // The same salt and settings give the key held; another copy of the
    // file sealed afresh needs its key derived from the passphrase.
    if (header.salt == header_.salt && header.kdf.opslimit == header_.kdf.opslimit &&
        header.kdf.memlimit == header_.kdf.memlimit) {
      key = CopySecret(key_);
    } else if (Status s = DeriveSealKey(passphrase_, header, &key); !s.ok()) {
      return s;
    }
    if (Status s = UnsealRecords(file, header, key, path_, &table); !s.ok()) {
      if (s.kind() != ErrorKind::kWrongPassphrase) return s;
      return Status::Failure(
          ErrorKind::kRefused, EACCES,
          FileNameForDisplay(path_) + " was replaced by a file this passphrase does not open");
    }
  }
  if (!same_file) sys::Close(std::exchange(fd_, opened.Release()));
  header_ = header;
  file_length_ = file.size();
  record_bytes_ = file_length_ - header.size() - kSealTagSize;
  if (unsealed_) {
    key_ = std::move(key);
    table_ = std::move(table);
    spare_.Wipe();
    PrepareForChanges();
  }
  NoteSeen();
  return Status();
}

Status SealedFile::CheckCurrent(bool* replaced) {
  *replaced = false;
  if (fd_ < 0) return Status::FromErrno(EBADF, path_);
  return CheckHeldFile(fd_, path_, seen_, replaced);
}

Status SealedFile::CloseAndRemove() {
  if (for_reading_) return Close();
  if (fd_ < 0) return Status();
  // Removed while still locked, so that no other copy can have opened it.
  Status removed = RemoveHeldFile(fd_, path_, seen_);
  Status closed = Close();
  return removed.ok() ? closed : removed;
}

Status SealedFile::Unseal(const SecureBytes& passphrase) {
  if (fd_ < 0) return Status::FromErrno(EBADF, path_);
  std::vector<uint8_t> file;
  if (Status s = ReadWholeFile(fd_, file_length_, path_, &file); !s.ok()) return s;
  if (file.size() != file_length_) {
    return Status::Failure(ErrorKind::kRefused, EIO,
                           FileNameForDisplay(path_) + ": the file changed while it was read");
  }
  SecureBytes key;
  if (Status s = DeriveSealKey(passphrase, header_, &key); !s.ok()) return s;
  SecureBytes table;
  if (Status s = UnsealRecords(file, header_, key, path_, &table); !s.ok()) return s;
  key_ = std::move(key);
  table_ = std::move(table);
  passphrase_ = CopySecret(passphrase);
  unsealed_ = true;
  ++version_;
  // A file opened for reading makes no change to get ready for.
  if (!for_reading_) PrepareForChanges();
  return Status();
}

Status SealedFile::UnsealWithHeldKey(std::span<const uint8_t> file, const SealHeader& header,
                                     const std::string& subject, SecureBytes* records) const {
  if (!unsealed_ || header.salt != header_.salt || header.kdf.opslimit != header_.kdf.opslimit ||
      header.kdf.memlimit != header_.kdf.memlimit) {
    return Status::Failure(ErrorKind::kWrongPassphrase, EACCES,
                           subject + ": not sealed with the data file's key");
  }
  return UnsealRecords(file, header, key_, subject, records);
}

Status SealedFile::Unseal(const Passphrase& passphrase) {
  Status opened;
  if (passphrase.valid_utf8) {
    opened = Unseal(passphrase.bytes);
    if (opened.kind() != ErrorKind::kWrongPassphrase || passphrase.earlier.empty()) return opened;
  }
  return Unseal(passphrase.earlier);
}

void SealedFile::PrepareForChanges() {
  // Opening takes the key derivation's long moment anyway; fresh pages for
  // a whole table twice over, taken at the first change instead, made it
  // cost more than half as much again as every later one.
  constexpr uint64_t kRoomRecords = 64;
  const uint64_t table_room = record_bytes_ + kRoomRecords * kRecordSize + 1;
  if (spare_.size() < table_room) {
    // Grown and shrunk back: the memory stays, wiped, for SecureSink and
    // WriteRecord to grow into in place. Without it a change only pays
    // for it then, as it always did.
    if (spare_.Resize(table_room)) spare_.Resize(1);
  }
  const size_t image_room = SealedFileSize(record_bytes_ + kRoomRecords * kRecordSize);
  if (image_.capacity() < image_room) {
    image_.clear();
    image_.resize(image_room);  // written once, so its pages are in memory
  }
}

void SealedFile::Forget() {
  key_.Wipe();
  passphrase_.Wipe();
  table_.Wipe();
  spare_.Wipe();
  unsealed_ = false;
  ++version_;
}

Status SealedFile::Close() {
  Forget();
  if (fd_ < 0) return Status();
  const int fd = std::exchange(fd_, -1);
  ++version_;
  seen_ = HeldFileSeen{};
  file_length_ = 0;
  record_bytes_ = 0;
  if (sys::Close(fd) != 0) return Status::FromErrno(errno, path_);
  return Status();
}

std::optional<FileId> SealedFile::Id() const {
  struct stat st;
  if (fd_ < 0 || sys::Fstat(fd_, &st) != 0) return std::nullopt;
  return FileId{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

Status SealedFile::CheckUnsealed() const {
  if (fd_ < 0) return Status::FromErrno(EBADF, path_);
  if (!unsealed_) {
    return Status::Failure(ErrorKind::kSealed, EACCES,
                           FileNameForDisplay(path_) + ": the data file is locked");
  }
  return Status();
}

size_t SealedFile::RecordBytes() const { return kRecordSize; }

Status SealedFile::ReadBytesAt(uint64_t offset, std::span<char> dest, size_t* got) {
  const uint64_t real =
      offset >= record_bytes_ ? 0 : std::min<uint64_t>(dest.size(), record_bytes_ - offset);
  if (real > 0) std::memcpy(dest.data(), table_.data() + offset, real);
  *got = static_cast<size_t>(real);
  return Status();
}

Status SealedFile::WriteRecord(uint64_t n, std::span<const char> buffer) {
  if (Status s = CheckUnsealed(); !s.ok()) return s;
  if (for_reading_) return ReadOnlyRefusal(path_);
  if (n < 1 || buffer.size() < kRecordSize) return Status::FromErrno(EINVAL, path_);
  const uint64_t offset = (n - 1) * kRecordSize;
  const uint64_t length = std::max(record_bytes_, offset + kRecordSize);
  SecureBytes table = std::move(spare_);
  if (!table.Resize(length + 1)) return Status::FromErrno(ENOMEM, path_);
  if (record_bytes_ > 0) std::memcpy(table.data(), table_.data(), record_bytes_);
  std::memcpy(table.data() + offset, buffer.data(), kRecordSize);
  table.Resize(length);
  SecureBytes key(kSealKeySize);
  std::memcpy(key.data(), key_.data(), kSealKeySize);
  return Commit(std::move(table), header_, std::move(key));
}

Status SealedFile::Replace(const std::function<bool(OutputSink&)>& write,
                           uint64_t expected_length) {
  if (Status s = CheckUnsealed(); !s.ok()) return s;
  if (for_reading_) return ReadOnlyRefusal(path_);
  SecureSink sink(expected_length, std::move(spare_), record_bytes_);
  const bool completed = write(sink);
  // Too many bytes make the writer stop too; that is a wrong length.
  if (sink.overflowed()) {
    return Status::Failure(ErrorKind::kMismatch, EIO, "The new sites have the wrong length");
  }
  if (!completed) {
    return Status::Failure(ErrorKind::kCancelled, ECANCELED, "Writing the new sites stopped");
  }
  if (!sink.complete()) {
    return Status::Failure(ErrorKind::kMismatch, EIO, "The new sites have the wrong length");
  }
  SecureBytes key(kSealKeySize);
  std::memcpy(key.data(), key_.data(), kSealKeySize);
  return Commit(sink.Take(), header_, std::move(key));
}

Status SealedFile::ChangePassphrase(const SecureBytes& new_passphrase) {
  if (Status s = CheckUnsealed(); !s.ok()) return s;
  if (for_reading_) return ReadOnlyRefusal(path_);
  const SealHeader header = NewSealHeader(policy_);
  SecureBytes key;
  if (Status s = DeriveSealKey(new_passphrase, header, &key); !s.ok()) return s;
  SecureBytes table(record_bytes_ + 1);
  if (table.size() != record_bytes_ + 1) return Status::FromErrno(ENOMEM, path_);
  if (record_bytes_ > 0) std::memcpy(table.data(), table_.data(), record_bytes_);
  table.Resize(record_bytes_);
  Status committed = Commit(std::move(table), header, std::move(key));
  if (committed.ok() || committed.kind() == ErrorKind::kNotDurable) {
    passphrase_ = CopySecret(new_passphrase);
  }
  return committed;
}

Status SealedFile::Commit(SecureBytes table, const SealHeader& header, SecureBytes key) {
  SealHeader sealed_header = header;
  if (BelowPolicy(header.kdf, policy_)) {
    // A file made under weaker key settings is raised to today's at its
    // next write: a new salt and limits need the key derived afresh, from
    // the passphrase held while the table is open.
    sealed_header = NewSealHeader(policy_);
    if (Status s = DeriveSealKey(passphrase_, sealed_header, &key); !s.ok()) return s;
  }
  // The sealed bytes are no secret; the buffer is kept from write to write,
  // so that a change does not pay for fresh pages of a whole table.
  std::vector<uint8_t>& image = image_;
  if (Status s = SealRecords(table.span(), key, &sealed_header, &image); !s.ok()) return s;
  int new_fd = -1;
  const HeldTarget held{fd_, seen_};
  std::string not_kept;
  Status status = ReplaceFileKeepingOpen(
      path_, [&image](OutputSink& sink) { return WriteImage(sink, image); }, image.size(), &new_fd,
      &held, &not_kept);
  if (new_fd < 0) return status;
  NoteNotKept(std::move(not_kept));
  // The new file holds the name now (kNotDurable included): it is the table.
  sys::Close(std::exchange(fd_, new_fd));
  NoteSeen();
  file_length_ = image.size();
  record_bytes_ = table.size();
  header_ = sealed_header;
  key_ = std::move(key);
  // The old table's locked memory takes the next change, which saves a
  // whole table's fresh pages and wiping at every write.
  spare_ = std::exchange(table_, std::move(table));
  return status;
}

Status SealedFile::CopyFileTo(OutputSink& sink) {
  if (fd_ < 0) return Status::FromErrno(EBADF, path_);
  return CopyDescriptorTo(fd_, file_length_, sink, path_);
}

bool FileLooksSealed(const std::string& path) {
  std::array<uint8_t, kSealMagic.size()> start{};
  return ReadFileStart(path, start) && HasSealMagic(start);
}

Status SealNewFile(std::span<const uint8_t> records, const SecureBytes& passphrase,
                   const SealPolicy& policy, std::vector<uint8_t>* image) {
  KeepSecretsOutOfCoreDumps();
  SealHeader header = NewSealHeader(policy);
  SecureBytes key;
  if (Status s = DeriveSealKey(passphrase, header, &key); !s.ok()) return s;
  return SealRecords(records, key, &header, image);
}

}  // namespace platform
