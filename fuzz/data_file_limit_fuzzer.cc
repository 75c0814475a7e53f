// Data files around the largest table there may be (see data_file_check.h):
// 32,767 x 192 bytes and a few records more or less, so that the count
// lands on either side of the limit, rounding halves included. Each run
// reads and sorts megabytes, so this target is slow; the small files have
// a target of their own.
//
// Input layout: two bytes d, then the file's first bytes; the file is
// 32,767 x 192 + (int16) d bytes long, zero bytes after the given ones.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "data_file_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  int16_t delta;
  std::memcpy(&delta, data, sizeof delta);
  const std::string_view head(reinterpret_cast<const char*>(data) + 2, size - 2);
  data_file_check::CheckDataFile(head, data_file_check::kMaxRecords * data_file_check::kRecord +
                                           static_cast<uint64_t>(static_cast<int64_t>(delta)));
  return 0;
}
