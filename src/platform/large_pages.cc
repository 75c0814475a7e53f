#include "platform/large_pages.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <new>

namespace platform {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kPage = 4096;

// The bytes mapped for a block: whole 2 MiB steps. A part of a step in
// small pages would cost a fault for every 4 KiB of it again (half a
// megabyte of them was a tenth of a merge), and as no block is under
// kLargeBlockMin (1 MiB), none takes more than twice what it asked for.
// Fewer bytes than that (pages made ready for a small table) are small
// pages, as many as they need.
size_t Steps(size_t bytes) {
  static_assert(kLargeBlockMin >= kHugePage / 2);
  if (bytes < kLargeBlockMin) return (bytes + kPage - 1) / kPage * kPage;
  return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

// Statistics only (what the process maps), never a decision of the program.
std::atomic<size_t> in_use{0};
std::atomic<size_t> peak{0};

void Count(size_t size) {
  const size_t now = in_use.fetch_add(size, std::memory_order_relaxed) + size;
  size_t seen = peak.load(std::memory_order_relaxed);
  while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
}

}  // namespace

void* MapHugePages(size_t bytes, bool populate) {
  const size_t size = Steps(bytes);
  if (bytes < kLargeBlockMin) {
    void* pages = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | (populate ? MAP_POPULATE : 0), -1, 0);
    return pages == MAP_FAILED ? nullptr : pages;
  }
  // Mapped a step longer than asked, so that a start on a 2 MiB boundary
  // lies within; the ends around it are given back at once.
  void* mapped =
      mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  auto* raw = static_cast<uint8_t*>(mapped);
  const auto at = reinterpret_cast<uintptr_t>(raw);
  auto* start = reinterpret_cast<uint8_t*>((at + kHugePage - 1) / kHugePage * kHugePage);
  const auto head = static_cast<size_t>(start - raw);
  if (head > 0) munmap(raw, head);
  const size_t tail = kHugePage - head;
  if (tail > 0) munmap(start + size, tail);
  // Only advice: on a system without transparent huge pages the block is
  // ordinary pages.
  madvise(start, size, MADV_HUGEPAGE);
  if (populate && madvise(start, size, MADV_POPULATE_WRITE) != 0) {
    // A kernel before 5.14: a write to every page makes it.
    for (size_t page = 0; page < size; page += kPage) start[page] = 0;
  }
  return start;
}

void UnmapHugePages(void* block, size_t bytes) {
  if (block != nullptr) munmap(block, Steps(bytes));
}

void* MapLargeBlock(size_t bytes) {
  void* block = MapHugePages(bytes, false);
  if (block != nullptr) Count(Steps(bytes));
  return block;
}

void UnmapLargeBlock(void* block, size_t bytes) {
  if (block == nullptr) return;
  UnmapHugePages(block, bytes);
  in_use.fetch_sub(Steps(bytes), std::memory_order_relaxed);
}

size_t LargeBlockBytesInUse() { return in_use.load(std::memory_order_relaxed); }
size_t LargeBlockBytesPeak() { return peak.load(std::memory_order_relaxed); }
void ResetLargeBlockPeak() { peak.store(in_use.load(std::memory_order_relaxed)); }

void* LargePageMemory::do_allocate(size_t bytes, size_t alignment) {
  if (bytes < kLargeBlockMin || alignment > kHugePage) {
    return upstream_->allocate(bytes, alignment);
  }
  void* block = MapLargeBlock(bytes);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void LargePageMemory::do_deallocate(void* p, size_t bytes, size_t alignment) {
  if (bytes < kLargeBlockMin || alignment > kHugePage) {
    upstream_->deallocate(p, bytes, alignment);
    return;
  }
  UnmapLargeBlock(p, bytes);
}

}  // namespace platform
