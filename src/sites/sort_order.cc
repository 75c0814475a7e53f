#include "sites/sort_order.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory_resource>
#include <type_traits>
#include <vector>

#include "platform/secure_memory.h"

namespace sites {

namespace {

// Moving 192-byte records during the sort would dominate its cost, so the
// sort works on small keys and moves each record once at the end. The key
// holds the first 32 bytes (the whole site name) as four numbers that
// compare as the bytes do, which decides most comparisons without touching
// the record. Many sites share their name's first eight bytes (a brand and
// its services): a key of those alone left many comparisons to the record.
constexpr size_t kKeyWords = 4;
struct SortKey {
  std::array<uint64_t, kKeyWords> words;
  uint32_t index;
};

constexpr size_t kPrefixBytes = kKeyWords * sizeof(uint64_t);
constexpr size_t kRecordBytes = static_cast<size_t>(kRecordSize);

uint64_t BigEndianWord(const uint8_t* bytes) {
#if defined(__GNUC__)
  // One load and a byte swap; the loop below was a sixth of the sort.
  if constexpr (std::endian::native == std::endian::little) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return __builtin_bswap64(word);
  }
#endif
  uint64_t word = 0;
  for (size_t i = 0; i < sizeof word; ++i) word = (word << 8) | bytes[i];
  return word;
}

// Sorts count records laid out back to back from base.
void SortPackedRecords(uint8_t* base, size_t count, std::pmr::memory_resource* memory) {
  if (count < 2) return;
  std::pmr::vector<SortKey> keys(count, memory);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* record = base + i * kRecordBytes;
    SortKey& key = keys[i];
    for (size_t w = 0; w < kKeyWords; ++w) key.words[w] = BigEndianWord(record + 8 * w);
    key.index = static_cast<uint32_t>(i);
  }
  std::sort(keys.begin(), keys.end(), [base](const SortKey& a, const SortKey& b) {
    for (size_t w = 0; w < kKeyWords; ++w)
      if (a.words[w] != b.words[w]) return a.words[w] < b.words[w];
    return std::memcmp(base + a.index * kRecordBytes + kPrefixBytes,
                       base + b.index * kRecordBytes + kPrefixBytes,
                       kRecordBytes - kPrefixBytes) < 0;
  });

  // keys[i].index is the record that belongs at position i. Follow each cycle
  // of that permutation with one record in hand; a placed position gets its
  // key's index set to itself so it is not visited again.
  std::pmr::vector<uint8_t> held_record(kRecordBytes, memory);
  uint8_t* const held = held_record.data();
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
  // The keys are the start of every site's name; none stays behind in freed
  // memory. Little next to the sort itself.
  platform::WipeMemory(keys.data(), keys.size() * sizeof(SortKey));
  platform::WipeMemory(held, kRecordBytes);
}

}  // namespace

static_assert(std::is_trivially_copyable_v<SiteRecord> && sizeof(SiteRecord) == kRecordBytes,
              "SortRecords treats an array of records as packed bytes");

bool RecordLess(const SiteRecord& a, const SiteRecord& b) {
  return std::memcmp(a.bytes.data(), b.bytes.data(), kRecordBytes) < 0;
}

void SortRecords(std::span<SiteRecord> records, std::pmr::memory_resource* memory) {
  SortPackedRecords(reinterpret_cast<uint8_t*>(records.data()), records.size(), memory);
}

void SortRecordBlock(std::span<uint8_t> block, std::pmr::memory_resource* memory) {
  SortPackedRecords(block.data(), block.size() / kRecordBytes, memory);
}

}  // namespace sites
