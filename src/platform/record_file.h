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

#include "platform/status.h"

namespace platform {

class OutputSink;

inline constexpr size_t kRecordSize = 192;

// Which file an open descriptor or a name leads to.
struct FileId {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

class RecordFile {
 public:
  explicit RecordFile(size_t record_size = kRecordSize);
  ~RecordFile();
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
  Status Close();

  bool is_open() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  size_t record_size() const { return record_size_; }

  // The open file's device and inode, so that other names of it can be
  // told; nullopt when the file is closed or cannot be looked at.
  std::optional<FileId> Id() const;

  // Length in bytes, as of the open, the last write or the last RefreshLength.
  uint64_t Length() const { return length_; }
  Status RefreshLength();

  // Reads record n into buffer (record_size() bytes). Bytes beyond the end of
  // the file read as spaces; *real_bytes (if given) receives how many came from
  // the file. On failure the buffer is unchanged.
  Status ReadRecord(uint64_t n, std::span<char> buffer, size_t* real_bytes = nullptr);
  // Reads `count` records from record `first` in one go into dest
  // (count * record_size() bytes), padding with spaces as ReadRecord does. On
  // failure dest holds unspecified bytes.
  Status ReadRecords(uint64_t first, uint64_t count, std::span<char> dest,
                     size_t* real_bytes = nullptr);
  // Writes buffer (record_size() bytes) as record n; the file grows as needed.
  Status WriteRecord(uint64_t n, std::span<const char> buffer);
  // Forces written records to the disk (fsync).
  Status Flush();

  // Advances whenever this object writes a record, opens, closes or takes
  // over a replacement file: bytes read earlier still hold while it stays
  // the same (the lock keeps other copies of the program out).
  uint64_t version() const { return version_; }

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
