// An encrypted data file (layout in sealed_format.h) held open as a record
// store. Opening reads and checks the header and takes the lock; Unseal
// derives the key from the passphrase and decrypts the table into secure
// memory (secure_memory.h), where it stays while the file is open. Every
// write seals the whole table again with a fresh nonce and puts it in place
// through the work file, so the file on disk is always the old sealed table
// or the new one, never plain and never a mix.
#pragma once

#include <string>
#include <vector>

#include "platform/held_file.h"
#include "platform/passphrase_text.h"
#include "platform/record_store.h"
#include "platform/sealed_format.h"
#include "platform/secure_memory.h"

namespace platform {

class SealedFile : public RecordStore {
 public:
  explicit SealedFile(const SealPolicy& policy);
  ~SealedFile() override;
  SealedFile(const SealedFile&) = delete;
  SealedFile& operator=(const SealedFile&) = delete;

  // Opens the file for reading and writing, locks it as RecordFile::Open
  // does (kInUse when another copy holds it), reads it and checks its header
  // (kRefused with a message when it is damaged, too new or asks for key
  // settings beyond the policy). The records stay sealed until Unseal. The
  // file is never changed by opening.
  Status Open(const std::string& path);
  // The same for reading only (RecordFile::OpenForReading): a shared lock,
  // or none while another copy holds the file (*held_elsewhere). Changes
  // fail, and CloseAndRemove only closes.
  Status OpenForReading(const std::string& path, bool* held_elsewhere);
  // Derives the key and decrypts the table. kWrongPassphrase leaves the file
  // open and sealed, ready for another try; kRefused says the passphrase was
  // right but the file was changed (damaged). The passphrase is held, in
  // secure memory, while the table is open: a write that raises the file's
  // key settings needs the key derived afresh.
  Status Unseal(const SecureBytes& passphrase);
  // The same for a passphrase as typed: its NFC bytes, then (when those are
  // wrong) the bytes earlier versions made of the same text.
  Status Unseal(const Passphrase& passphrase);
  bool unsealed() const { return unsealed_; }
  // Wipes the key and the table from memory and keeps the file open and
  // locked, so that Unseal can bring them back (the idle lock).
  void Forget();
  // Seals the table under a new passphrase (a fresh salt, the policy's key
  // settings) through the work file.
  Status ChangePassphrase(const SecureBytes& new_passphrase);
  const SealHeader& header() const { return header_; }
  // Opens another sealed file (its bytes, and the header parsed from them)
  // with the key held for this one, no passphrase asked or derived: the key
  // fits a file sealed under the same salt and key settings, another version
  // of this file (a sync tool's conflict copy, say). kWrongPassphrase when
  // it does not fit or the table is not unsealed now; then as UnsealRecords.
  Status UnsealWithHeldKey(std::span<const uint8_t> file, const SealHeader& header,
                           const std::string& subject, SecureBytes* records) const;

  bool is_open() const override { return fd_ >= 0; }
  const std::string& path() const override { return path_; }
  bool sealed() const override { return true; }
  Status Close() override;
  // Takes up a sealed file another program put under the name or changed.
  // While unsealed, the new file must open with the passphrase held (one it
  // does not open fails with kRefused, as does a plain file); a locked file
  // takes the new one up sealed, for Unseal. On any failure the held file
  // and table stay as they were.
  Status Reopen() override;
  Status CheckCurrent(bool* replaced) override;
  Status CloseAndRemove() override;
  std::optional<FileId> Id() const override;
  uint64_t version() const override { return version_; }
  uint64_t Length() const override { return record_bytes_; }
  // The lock keeps other copies out, so the length only changes by our writes.
  Status RefreshLength() override { return Status(); }
  Status WriteRecord(uint64_t n, std::span<const char> buffer) override;
  Status Replace(const std::function<bool(OutputSink&)>& write, uint64_t expected_length) override;
  Status CopyFileTo(OutputSink& sink) override;

 private:
  // Open's work once the file is open (and locked as the caller chose).
  Status TakeOpened(const std::string& path, int fd, uint64_t length);
  Status CheckUnsealed() const;
  Status ReadyToRead() const override { return CheckUnsealed(); }
  size_t RecordBytes() const override;
  // From the table in memory.
  Status ReadBytesAt(uint64_t offset, std::span<char> dest, size_t* got) override;
  void NoteSeen();
  // Gives spare_ and image_ room for the next change's table and sealed
  // bytes (a few sites more than now), their pages in memory.
  void PrepareForChanges();
  // Seals `table` under the current key into the work file and, once it has
  // taken the file's name, makes it the open table.
  Status Commit(SecureBytes table, const SealHeader& header, SecureBytes key);

  SealPolicy policy_;
  std::string path_;
  int fd_ = -1;
  uint64_t file_length_ = 0;
  uint64_t record_bytes_ = 0;
  SealHeader header_;
  SecureBytes key_;
  SecureBytes passphrase_;  // while unsealed, to take up a file sealed afresh
  SecureBytes table_;
  SecureBytes spare_;           // the table before the last write, for the next
  std::vector<uint8_t> image_;  // the last file written, sealed
  bool unsealed_ = false;
  bool for_reading_ = false;  // opened by OpenForReading
  HeldFileSeen seen_;         // the held file as this object last saw it
  uint64_t version_ = 0;
};

// Whether the file of that name (the system's own bytes) exists and starts with the magic of
// a sealed file. Changes nothing and creates nothing.
bool FileLooksSealed(const std::string& path);

// The whole sealed file for a table of records under a new passphrase (a
// fresh salt, the policy's key settings): what encrypting a plain file writes.
Status SealNewFile(std::span<const uint8_t> records, const SecureBytes& passphrase,
                   const SealPolicy& policy, std::vector<uint8_t>* image);

}  // namespace platform
