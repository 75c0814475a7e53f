// A file of fixed-size records with no header, opened for reading and writing
// and locked against other processes for as long as it is open: the data file.
// Records are numbered from 1; record n lies at bytes (n - 1) * size onwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/record_store.h"
#include "platform/status.h"

namespace platform {

class OutputSink;

inline constexpr size_t kRecordSize = 192;

class RecordFile : public RecordStore {
 public:
  explicit RecordFile(size_t record_size = kRecordSize);
  ~RecordFile() override;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens the file for reading and writing, creating it empty (mode 0600) when
  // missing, and takes an exclusive lock without waiting. A file locked by
  // another process (or by another RecordFile) fails with ErrorKind::kInUse
  // and is left as it was; on a file system without locks the file opens
  // unlocked. An open file is closed first.
  Status Open(const std::string& path);
  // Closes and opens the same name again: the way to pick up a file that was
  // replaced under that name, and to take the lock on the new file.
  Status Reopen();
  // Closes (releasing the lock). Closing a closed file does nothing.
  Status Close() override;

  bool is_open() const override { return fd_ >= 0; }
  const std::string& path() const override { return path_; }
  bool sealed() const override { return false; }
  size_t record_size() const { return record_size_; }

  std::optional<FileId> Id() const override;

  // Length in bytes, as of the open, the last write or the last RefreshLength.
  uint64_t Length() const override { return length_; }
  Status RefreshLength() override;

  // ReadRecord (record_store.h): record n into a buffer of record_size() bytes.
  // Reads `count` records from record `first` in one go into dest
  // (count * record_size() bytes), padding with spaces as ReadRecord does. On
  // failure dest holds unspecified bytes.
  Status ReadRecords(uint64_t first, uint64_t count, std::span<char> dest,
                     size_t* real_bytes = nullptr) override;
  // Writes buffer (record_size() bytes) as record n; the file grows as needed.
  Status WriteRecord(uint64_t n, std::span<const char> buffer) override;
  // Through ReplaceRecordFile (atomic_replace.h).
  Status Replace(const std::function<bool(OutputSink&)>& write,
                 uint64_t expected_length) override;
  // Length() bytes as they are.
  Status CopyFileTo(OutputSink& sink) override;
  // Forces written records to the disk (fsync).
  Status Flush();

  uint64_t version() const override { return version_; }

 private:
  // The file replacement (atomic_replace.h) hands over the new file, already
  // locked, in place of the old one.
  friend Status ReplaceRecordFile(RecordFile& file,
                                  const std::function<bool(OutputSink&)>& write_contents,
                                  uint64_t expected_length);
  void AdoptReplacement(int fd, uint64_t length);
  Status CheckOpen() const;

  size_t record_size_;
  std::string path_;
  int fd_ = -1;
  uint64_t length_ = 0;
  uint64_t version_ = 0;
};

}  // namespace platform
