// The open data file as the program above sees it: records of 192 bytes
// numbered from 1, read, written and replaced as a whole, whatever the file
// looks like on disk. Two kinds: RecordFile (record_file.h), the plain run
// of records, and SealedFile (sealed_file.h), the encrypted file. Either is
// held open and locked against other copies of the program while open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "platform/output_sink.h"
#include "platform/status.h"

namespace platform {

// Replace's length for a writer that finds out how many records it has as
// it writes them (an import): the new table is what it wrote, in whole
// records.
inline constexpr uint64_t kLengthAsWritten = UINT64_MAX;

// Which file an open descriptor or a name leads to.
struct FileId {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

class RecordStore {
 public:
  virtual ~RecordStore() = default;

  virtual bool is_open() const = 0;
  virtual const std::string& path() const = 0;
  // True for an encrypted file: its backup is a copy of the sealed file and
  // its work file is sealed too.
  virtual bool sealed() const = 0;
  virtual Status Close() = 0;
  // Takes up the file now under the name (after another program replaced
  // or changed it): the new file is opened and locked before the held one
  // goes, so that on any failure the held file stays open and locked as
  // before. A closed store simply opens the name.
  virtual Status Reopen() = 0;
  // Whether the name still stands for the file held as this store last saw
  // it (device, inode, length, modification time as of its open, its own
  // last write or replacement). Sets *replaced (never left unset); fails,
  // with *replaced false, when the store is closed or the name leads to no
  // file (ENOENT) or cannot be examined. Reads and changes nothing.
  virtual Status CheckCurrent(bool* replaced) = 0;
  // Removes the held file (through a symbolic link, the file it leads to)
  // and closes it; nothing is removed when the name no longer leads to the
  // held file or another program changed the held file since this store
  // last saw it.
  virtual Status CloseAndRemove() = 0;
  // The open file's device and inode, so that other names of it can be
  // told; nullopt when the file is closed or cannot be looked at.
  virtual std::optional<FileId> Id() const = 0;
  // Advances whenever this store writes a record, opens, closes, takes over
  // a replacement file or takes up another program's change (Reopen): bytes
  // read earlier still hold while it stays the same (the lock keeps other
  // copies of the program out, and CheckCurrent finds the rest).
  virtual uint64_t version() const = 0;

  // Bytes of records, as of the open, the last write or the last refresh.
  virtual uint64_t Length() const = 0;
  virtual Status RefreshLength() = 0;

  // Reads `count` records from record `first` into dest (count * 192
  // bytes). Bytes beyond Length() read as spaces (record n past the count
  // reads blank); *real_bytes (if given) receives how many came from the
  // file. A file that ends before Length() fails the read with
  // ErrorKind::kReplaced: its records never come back as blanks.
  Status ReadRecords(uint64_t first, uint64_t count, std::span<char> dest,
                     size_t* real_bytes = nullptr);
  // One record; on failure the buffer is unchanged.
  Status ReadRecord(uint64_t n, std::span<char> buffer, size_t* real_bytes = nullptr);
  // Writes one record as record n; the file grows as needed. Durable once
  // it returns for a sealed file; a plain file's record is written in place.
  virtual Status WriteRecord(uint64_t n, std::span<const char> buffer) = 0;

  // Replaces every record by what `write` produces (exactly expected_length
  // bytes of records, or with kLengthAsWritten whole records of any number)
  // through the work file: at every instant the file holds the old table or
  // the new one. The writer may read the old records
  // while it writes. On success (and kNotDurable) the store is open on the
  // new table, still locked; on any other failure it is open on the old one.
  virtual Status Replace(const std::function<bool(OutputSink&)>& write,
                         uint64_t expected_length) = 0;

  // The file's bytes exactly as they lie on disk, for a backup copy of a
  // sealed file (a plain file's backup is written from its records).
  virtual Status CopyFileTo(OutputSink& sink) = 0;

  // What the last replacement could not keep of the old file's owner,
  // group, mode and attributes, in words for the user ("the owner"); empty
  // when it kept them all.
  const std::string& not_kept() const { return not_kept_; }

 protected:
  void NoteNotKept(std::string what) { not_kept_ = std::move(what); }

  // What ReadRecords asks of each kind of store once it has checked the
  // request: whether the records can be read now (an error when not), the
  // size of a record, and the bytes from `offset` that the file holds, at
  // most dest.size() of them, copied to the start of dest (*got says how
  // many; ReadRecords pads the rest with spaces).
  virtual Status ReadyToRead() const = 0;
  virtual size_t RecordBytes() const = 0;
  virtual Status ReadBytesAt(uint64_t offset, std::span<char> dest, size_t* got) = 0;

 private:
  std::string not_kept_;
};

}  // namespace platform
