// Big blocks of fresh memory on the system's large pages. A table read into
// fresh memory pays a page fault for every 4 KiB page the first time it is
// touched; on a virtual machine that costs a couple of microseconds a page,
// ten times the read of the file from the page cache. A block of
// kLargeBlockMin bytes or more is mapped apart, aligned to 2 MiB and offered
// to the kernel for transparent huge pages (madvise), so that a 6 MB table
// costs three or four faults. Where the system gives no huge pages, they are
// ordinary pages, as from the heap.
//
// The memory is zero when handed out, like any fresh mapping. A block takes
// whole 2 MiB steps (a huge page is made whole however little of it is
// used); as no block is under 1 MiB, none takes more than twice what it
// asked for, and a table of a few thousand sites, under a megabyte, stays
// on the heap.
#pragma once

#include <cstddef>
#include <memory_resource>

namespace platform {

inline constexpr size_t kLargeBlockMin = size_t{1} << 20;

// A block of `bytes` (at least kLargeBlockMin), nullptr when the system has
// no memory to map.
void* MapLargeBlock(size_t bytes);
// Gives back a block MapLargeBlock made of `bytes`.
void UnmapLargeBlock(void* block, size_t bytes);

// Pages the caller keeps account of itself (prepared_pages.h), mapped as a
// large block is (under 1 MiB, small pages as many as they need), each page
// made (written to) at once when `populate`; nullptr when the system has
// no memory to map. Not counted below.
void* MapHugePages(size_t bytes, bool populate);
void UnmapHugePages(void* pages, size_t bytes);

// Bytes mapped for large blocks now, and the most at any moment since the
// last ResetLargeBlockPeak: the process's, for the benchmarks' memory
// figures (the blocks are not on the heap its counters see).
size_t LargeBlockBytesInUse();
size_t LargeBlockBytesPeak();
void ResetLargeBlockPeak();

// Blocks of kLargeBlockMin bytes or more as large blocks, smaller ones from
// `upstream`. The size of a block tells where it came from, as the
// memory_resource contract gives it back on every deallocate.
class LargePageMemory : public std::pmr::memory_resource {
 public:
  explicit LargePageMemory(std::pmr::memory_resource* upstream = std::pmr::new_delete_resource())
      : upstream_(upstream) {}

 private:
  void* do_allocate(size_t bytes, size_t alignment) override;
  void do_deallocate(void* p, size_t bytes, size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }

  std::pmr::memory_resource* upstream_;
};

}  // namespace platform
