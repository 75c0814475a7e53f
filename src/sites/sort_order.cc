#include "sites/sort_order.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

namespace sites {

namespace {

// Moving 192-byte records during the sort would dominate its cost, so the
// sort works on small keys and moves each record once at the end. The key
// holds the first eight bytes big-endian, which decides most comparisons
// without touching the record.
struct SortKey {
  uint64_t prefix;
  uint32_t index;
};

constexpr size_t kPrefixBytes = sizeof(uint64_t);
constexpr size_t kRecordBytes = static_cast<size_t>(kRecordSize);

uint64_t PrefixOf(const uint8_t* record) {
  uint64_t prefix = 0;
  for (size_t i = 0; i < kPrefixBytes; ++i) prefix = (prefix << 8) | record[i];
  return prefix;
}

// Sorts count records laid out back to back from base.
void SortPackedRecords(uint8_t* base, size_t count) {
  if (count < 2) return;
  std::vector<SortKey> keys(count);
  for (size_t i = 0; i < count; ++i) {
    keys[i] = {PrefixOf(base + i * kRecordBytes), static_cast<uint32_t>(i)};
  }
  std::sort(keys.begin(), keys.end(), [base](const SortKey& a, const SortKey& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return std::memcmp(base + a.index * kRecordBytes + kPrefixBytes,
                       base + b.index * kRecordBytes + kPrefixBytes,
                       kRecordBytes - kPrefixBytes) < 0;
  });

  // keys[i].index is the record that belongs at position i. Follow each cycle
  // of that permutation with one record in hand; a placed position gets its
  // key's index set to itself so it is not visited again.
  uint8_t held[kRecordSize];
  for (size_t start = 0; start < count; ++start) {
    if (keys[start].index == start) continue;
    std::memcpy(held, base + start * kRecordBytes, kRecordBytes);
    size_t hole = start;
    while (keys[hole].index != start) {
      const size_t from = keys[hole].index;
      std::memcpy(base + hole * kRecordBytes, base + from * kRecordBytes, kRecordBytes);
      keys[hole].index = static_cast<uint32_t>(hole);
      hole = from;
    }
    std::memcpy(base + hole * kRecordBytes, held, kRecordBytes);
    keys[hole].index = static_cast<uint32_t>(hole);
  }
}

}  // namespace

static_assert(std::is_trivially_copyable_v<SiteRecord> && sizeof(SiteRecord) == kRecordBytes,
              "SortRecords treats an array of records as packed bytes");

bool RecordLess(const SiteRecord& a, const SiteRecord& b) {
  return std::memcmp(a.bytes.data(), b.bytes.data(), kRecordBytes) < 0;
}

void SortRecords(std::span<SiteRecord> records) {
  SortPackedRecords(reinterpret_cast<uint8_t*>(records.data()), records.size());
}

void SortRecordBlock(std::span<uint8_t> block) {
  SortPackedRecords(block.data(), block.size() / kRecordBytes);
}

}  // namespace sites
