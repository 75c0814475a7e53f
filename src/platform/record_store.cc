#include "platform/record_store.h"

#include <algorithm>
#include <vector>

namespace platform {

Status RecordStore::ReadRecord(uint64_t n, std::span<char> buffer, size_t* real_bytes) {
  std::vector<char> record(buffer.size());
  if (Status s = ReadRecords(n, 1, record, real_bytes); !s.ok()) return s;
  std::copy(record.begin(), record.end(), buffer.begin());
  return Status();
}

}  // namespace platform
