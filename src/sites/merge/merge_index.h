// The lookup table the merges use for tens of thousands of records or ids:
// open addressing in one flat array of entry numbers, so that a lookup
// costs a cache miss or two instead of a walk through nodes on the heap.
// The caller keeps the entries (in a vector, numbered from 0) and their
// hashes, and says how to compare one with the one sought.
#pragma once

#include <cstdint>
#include <memory_resource>
#include <vector>

namespace sites {

class MergeIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // Room for `entries` entries at most, its slots from `memory`.
  explicit MergeIndex(size_t entries,
                      std::pmr::memory_resource* memory = std::pmr::get_default_resource())
      : slots_(memory) {
    size_t size = 16;
    while (size < 2 * entries) size *= 2;
    slots_.assign(size, Slot{kNone, 0});
    mask_ = size - 1;
  }

  // The entry with this hash that `same(entry)` accepts; when there is none,
  // `fresh` is stored as it and returned, and *added set.
  template <class Same>
  uint32_t FindOrAdd(uint64_t hash, const Same& same, uint32_t fresh, bool* added) {
    const auto tag = static_cast<uint32_t>(hash >> 32);
    for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
      Slot& slot = slots_[at];
      if (slot.entry == kNone) {
        slot = {fresh, tag};
        *added = true;
        return fresh;
      }
      if (slot.tag == tag && same(slot.entry)) {
        *added = false;
        return slot.entry;
      }
    }
  }

  // Asks for the slot a search for `hash` starts at ahead of time: a loop
  // over many lookups hides most of its wait for memory this way.
  void Prefetch(uint64_t hash) const { __builtin_prefetch(&slots_[hash & mask_]); }

  // The entry accepted, or kNone.
  template <class Same>
  uint32_t Find(uint64_t hash, const Same& same) const {
    const auto tag = static_cast<uint32_t>(hash >> 32);
    for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (slot.entry == kNone) return kNone;
      if (slot.tag == tag && same(slot.entry)) return slot.entry;
    }
  }

 private:
  struct Slot {
    uint32_t entry;
    uint32_t tag;  // the hash's high half: most mismatches end here
  };
  std::pmr::vector<Slot> slots_;
  size_t mask_ = 0;
};

}  // namespace sites
