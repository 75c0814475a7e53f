#include "platform/record_store.h"

#include <algorithm>
#include <vector>

#include "platform/secure_memory.h"

namespace platform {

Status RecordStore::ReadRecords(uint64_t first, uint64_t count, std::span<char> dest,
                                size_t* real_bytes) {
  if (real_bytes != nullptr) *real_bytes = 0;
  if (Status s = ReadyToRead(); !s.ok()) return s;
  const uint64_t size = count * RecordBytes();
  if (first < 1 || dest.size() < size) return Status::FromErrno(EINVAL, path());
  const std::span<char> wanted = dest.first(static_cast<size_t>(size));
  size_t got = 0;
  if (Status s = ReadBytesAt((first - 1) * RecordBytes(), wanted, &got); !s.ok()) return s;
  std::fill(wanted.begin() + static_cast<ptrdiff_t>(got), wanted.end(), ' ');
  if (real_bytes != nullptr) *real_bytes = got;
  return Status();
}

Status RecordStore::ReadRecord(uint64_t n, std::span<char> buffer, size_t* real_bytes) {
  std::vector<char> record(buffer.size());
  Status s = ReadRecords(n, 1, record, real_bytes);
  if (s.ok()) std::copy(record.begin(), record.end(), buffer.begin());
  // A site, perhaps of an encrypted file: not left in freed memory.
  WipeMemory(record.data(), record.size());
  return s;
}

}  // namespace platform
