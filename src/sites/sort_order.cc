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
// sort orders small keys and moves each record once at the end. A key holds
// eight bytes of its record, read as a number that compares as the bytes
// do, and the record's place. The keys are ordered by those eight bytes with
// a radix sort (a counting pass per byte, least significant first, so each
// pass keeps the order of the one before); keys still tied get the next
// eight bytes of their records and are ordered again among themselves, until
// the records differ or end. Tied names (a brand and its services share
// their first bytes) thus cost a pass over the tied keys alone, never a
// compare of records byte by byte. Only byte-identical records tie in the
// end, so the order is the one whole-record comparison gives.
struct SortKey {
  uint64_t word;
  uint32_t index;
};

constexpr size_t kRecordBytes = static_cast<size_t>(kRecordSize);
constexpr size_t kWordBytes = sizeof(uint64_t);
// Fewer keys than this are ordered by comparison: the 256 counters of each
// pass would cost more than the keys.
constexpr size_t kSmallRun = 48;

uint64_t BigEndianWord(const uint8_t* bytes) {
#if defined(__GNUC__)
  // One load and a byte swap.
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

// A run of keys whose records agree in every byte looked at so far.
struct Run {
  uint32_t from;
  uint32_t to;
};

size_t MaxRuns(size_t count) { return count / 2 + 1; }

class KeySorter {
 public:
  KeySorter(const uint8_t* base, SortKey* keys, SortKey* spare, std::pmr::memory_resource* memory)
      : base_(base), keys_(keys), spare_(spare), runs_(memory), tied_(memory) {}

  // Orders keys [0, count), each word holding the first eight bytes of its
  // record. The sort goes eight bytes at a time over every run still tied,
  // not one run to its end before the next: the next bytes of all tied
  // records are then fetched in one loop, whose reads the processor
  // overlaps, instead of a few at a time between the sorts of small runs.
  void Sort(size_t count) {
    // At most one run for every two keys: neither list grows while it is used.
    runs_.reserve(MaxRuns(count));
    tied_.reserve(MaxRuns(count));
    runs_.push_back(Run{0, static_cast<uint32_t>(count)});
    for (size_t offset = 0; !runs_.empty(); offset += kWordBytes) {
      tied_.clear();
      for (const Run run : runs_) {
        SortByWord(run.from, run.to);
        FindTies(run, &tied_);
      }
      const size_t next = offset + kWordBytes;
      if (next >= kRecordBytes) break;  // the last word: ties are identical records
      for (const Run run : tied_) {
        for (uint32_t k = run.from; k < run.to; ++k) {
          keys_[k].word = BigEndianWord(base_ + keys_[k].index * kRecordBytes + next);
        }
      }
      std::swap(runs_, tied_);
    }
  }

 private:
  void SortByWord(size_t from, size_t to) {
    if (to - from < kSmallRun) {
      InsertionByWord(from, to);
    } else {
      RadixByWord(from, to);
    }
  }

  // The runs of one word within a run in order by its words.
  void FindTies(Run run, std::pmr::vector<Run>* tied) const {
    for (uint32_t at = run.from; at < run.to;) {
      uint32_t end = at + 1;
      while (end < run.to && keys_[end].word == keys_[at].word) ++end;
      if (end - at > 1) tied->push_back(Run{at, end});
      at = end;
    }
  }

  // A stable counting pass per byte of the word, least significant first;
  // a byte that is the same in every key needs no pass.
  void RadixByWord(size_t from, size_t to) {
    const size_t count = to - from;
    std::array<std::array<uint32_t, 256>, kWordBytes> counts{};
    for (size_t k = from; k < to; ++k) {
      const uint64_t w = keys_[k].word;
      for (size_t b = 0; b < kWordBytes; ++b) ++counts[b][(w >> (8 * b)) & 0xFF];
    }
    SortKey* in = keys_ + from;
    SortKey* out = spare_ + from;
    for (size_t b = 0; b < kWordBytes; ++b) {
      std::array<uint32_t, 256>& c = counts[b];
      if (c[(in[0].word >> (8 * b)) & 0xFF] == count) continue;
      uint32_t at = 0;
      for (uint32_t& slot : c) {
        const uint32_t here = slot;
        slot = at;
        at += here;
      }
      for (size_t k = 0; k < count; ++k) {
        const SortKey key = in[k];
        out[c[(key.word >> (8 * b)) & 0xFF]++] = key;
      }
      std::swap(in, out);
    }
    if (in != keys_ + from) std::copy_n(in, count, keys_ + from);
  }

  // Few keys: insertion by their words (stable).
  void InsertionByWord(size_t from, size_t to) {
    for (size_t k = from + 1; k < to; ++k) {
      const SortKey key = keys_[k];
      size_t hole = k;
      while (hole > from && key.word < keys_[hole - 1].word) {
        keys_[hole] = keys_[hole - 1];
        --hole;
      }
      keys_[hole] = key;
    }
  }

  const uint8_t* base_;
  SortKey* keys_;
  SortKey* spare_;
  std::pmr::vector<Run> runs_;
  std::pmr::vector<Run> tied_;
};

// Sorts count records laid out back to back from base.
void SortPackedRecords(uint8_t* base, size_t count, std::pmr::memory_resource* memory) {
  if (count < 2) return;
  std::pmr::vector<SortKey> keys(count, memory);
  std::pmr::vector<SortKey> spare(count, memory);
  for (size_t i = 0; i < count; ++i) {
    keys[i] = SortKey{BigEndianWord(base + i * kRecordBytes), static_cast<uint32_t>(i)};
  }
  KeySorter(base, keys.data(), spare.data(), memory).Sort(count);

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
  // The keys hold bytes of every site; none stays behind in freed memory.
  // Little next to the sort itself.
  platform::WipeMemory(keys.data(), keys.size() * sizeof(SortKey));
  platform::WipeMemory(spare.data(), spare.size() * sizeof(SortKey));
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

size_t SortMemoryBytes(size_t records) {
  // The table, two arrays of keys, two lists of runs, each block aligned.
  constexpr size_t kAlignment = 64;
  return records * kRecordBytes + 2 * records * sizeof(SortKey) +
         2 * MaxRuns(records) * sizeof(Run) + 5 * kAlignment;
}

void SortRecordBlock(std::span<uint8_t> block, std::pmr::memory_resource* memory) {
  SortPackedRecords(block.data(), block.size() / kRecordBytes, memory);
}

}  // namespace sites
