#include "platform/record_store.h"

#include <algorithm>
#include <vector>

#include "platform/secure_memory.h"

namespace platform {

Status RecordStore::ReadRecord(uint64_t n, std::span<char> buffer, size_t* real_bytes) {
  std::vector<char> record(buffer.size());
  Status s = ReadRecords(n, 1, record, real_bytes);
  if (s.ok()) std::copy(record.begin(), record.end(), buffer.begin());
  // A site, perhaps of an encrypted file: not left in freed memory.
  WipeMemory(record.data(), record.size());
  return s;
}

}  // namespace platform
