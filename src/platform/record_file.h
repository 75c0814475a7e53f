// A file of fixed-size records with no header, opened for reading and writing
// and locked against other processes for as long as it is open: the data file.
// Records are numbered from 1; record n lies at bytes (n - 1) * size onwards.
//
// Other programs may replace the file under its name while it is held (a sync
// tool, a version-control checkout, an editor that saves by renaming a new
// file over the old one), or write into it without heeding the lock. The
// object remembers the file it holds as it last saw it (device, inode, length
// and modification time, taken at the open, after each of its own writes and
// after each replacement) so that CheckCurrent can tell whether what it holds
// is still what the name stands for. The path is kept in the system's own
// bytes; a path that is a symbolic link stands for the file it leads to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/held_file.h"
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
  // Opens an existing file for reading only (OpenFileForReading in
  // held_file.h: a shared lock, or none while another copy holds the file,
  // which *held_elsewhere then says). Writes and replacements fail, and
  // CloseAndRemove only closes.
  Status OpenForReading(const std::string& path, bool* held_elsewhere);
  // Takes up the file now under the name: opens it (created when missing)
  // and locks it before letting the held one go, so that on any failure the
  // held file stays open and locked as before and no other copy can slip in
  // between. When the name still leads to the held file, only what was seen
  // of it is taken afresh. A closed object simply opens the name.
  Status Reopen() override;
  // Whether the name still stands for the file held, as this object last saw
  // it. Sets *replaced (never left unset) to true when the name now leads to
  // another file, or the held file's length or modification time differ from
  // what this object saw at its open, its last own write or its last
  // replacement: another program changed the file, and what is held must not
  // be written over it. Fails, with *replaced false, when the file is not
  // open or the name leads to no file (ENOENT: removed or renamed away) or
  // cannot be examined. Reads nothing and changes nothing; the caller decides
  // (Reopen takes the new file up).
  Status CheckCurrent(bool* replaced) override;
  // Closes (releasing the lock). Closing a closed file does nothing.
  Status Close() override;
  // Removes the held file and closes it. A path that is a symbolic link keeps
  // the link: what goes is the file it leads to. Nothing is removed when the
  // name no longer leads to the held file (another program's file now stands
  // there), or when the held file is not as this object last saw it
  // (another program wrote into it). Used for a table left empty at the end
  // of a run.
  Status CloseAndRemove() override;

  bool is_open() const override { return fd_ >= 0; }
  const std::string& path() const override { return path_; }
  bool sealed() const override { return false; }
  size_t record_size() const { return record_size_; }

  std::optional<FileId> Id() const override;

  // Length in bytes, as of the open, the last write or the last RefreshLength.
  uint64_t Length() const override { return length_; }
  Status RefreshLength() override;

  // ReadRecord and ReadRecords (record_store.h) read records of
  // record_size() bytes, in one go from the file. A read that ends before
  // Length() (the file was cut or rewritten in place) fails with
  // ErrorKind::kReplaced. On failure dest holds unspecified bytes.
  // Writes buffer (record_size() bytes) as record n; the file grows as needed.
  Status WriteRecord(uint64_t n, std::span<const char> buffer) override;
  // Through ReplaceRecordFile (atomic_replace.h).
  Status Replace(const std::function<bool(OutputSink&)>& write, uint64_t expected_length) override;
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
  Status ReadyToRead() const override { return CheckOpen(); }
  size_t RecordBytes() const override { return record_size_; }
  Status ReadBytesAt(uint64_t offset, std::span<char> dest, size_t* got) override;
  // Takes what the held file is now as what this object last saw of it, and
  // advances the version.
  void NoteSeen();

  size_t record_size_;
  std::string path_;
  int fd_ = -1;
  uint64_t length_ = 0;
  HeldFileSeen seen_;  // the held file as this object last saw it
  uint64_t version_ = 0;
  bool for_reading_ = false;  // opened by OpenForReading
};

}  // namespace platform
