#include "platform/site_memory.h"

#include <sodium.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <new>

#include "platform/large_pages.h"
#include "platform/secure_memory.h"

namespace platform {
namespace {

constexpr size_t kSmallest = 16;
constexpr size_t kChunk = 1 << 20;

size_t PageRounded(size_t size) {
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return (size + page - 1) / page * page;
}

// The class of a block: sizes 16, 32, ... 64 KiB.
int ClassOf(size_t bytes) {
  const size_t size = std::bit_ceil(std::max(bytes, kSmallest));
  return std::countr_zero(size) - std::countr_zero(kSmallest);
}

size_t ClassSize(int c) { return kSmallest << c; }

}  // namespace

SiteMemory::~SiteMemory() {
  for (const Range& range : ranges_) Unmap(range);
}

bool SiteMemory::UseLockedPages(size_t expected_bytes) {
  CryptoReady();
  locked_ = true;
  // An encrypted table's copies go into the locked arena only.
  table_pages_.Release();
  lock_failed_ = false;
  const size_t room = static_cast<size_t>(bump_end_ - bump_);
  if (room < expected_bytes || bump_ == nullptr) {
    uint8_t* chunk = MapLocked(std::max(kChunk, PageRounded(expected_bytes)), false);
    if (chunk != nullptr) {
      bump_ = chunk;
      bump_end_ = chunk + std::max(kChunk, PageRounded(expected_bytes));
    }
  }
  return !lock_failed_ && bump_ != nullptr;
}

void SiteMemory::LockInPlace(void* bytes, size_t size) {
  if (sodium_mlock(bytes, size) != 0) lock_failed_ = true;
}

void SiteMemory::UseOrdinaryHeap() { locked_ = false; }

uint8_t* SiteMemory::MapLocked(size_t size, bool own) {
  // A big block of its own on large pages: the lock below faults it in,
  // a few faults rather than one a page.
  const bool large = own && size >= kLargeBlockMin;
  void* mapped =
      large ? MapLargeBlock(size)
            : mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == nullptr || mapped == MAP_FAILED) return nullptr;
  auto* start = static_cast<uint8_t*>(mapped);
  // Also keeps the pages out of core dumps where the system allows it.
  if (sodium_mlock(start, size) != 0) lock_failed_ = true;
  const Range range{start, size, own, large};
  ranges_.insert(std::upper_bound(ranges_.begin(), ranges_.end(), range,
                                  [](const Range& a, const Range& b) { return a.start < b.start; }),
                 range);
  arena_bytes_ += size;
  return start;
}

const SiteMemory::Range* SiteMemory::Find(const void* p) const {
  if (ranges_.empty()) return nullptr;
  const auto* at = static_cast<const uint8_t*>(p);
  auto it = std::upper_bound(ranges_.begin(), ranges_.end(), at,
                             [](const uint8_t* a, const Range& r) { return a < r.start; });
  if (it == ranges_.begin()) return nullptr;
  --it;
  return at < it->start + it->size ? &*it : nullptr;
}

void* SiteMemory::FromArena(size_t bytes) {
  if (bytes > ClassSize(kClasses - 1)) {
    uint8_t* own = MapLocked(PageRounded(bytes), true);
    if (own == nullptr) throw std::bad_alloc();
    return own;
  }
  const int c = ClassOf(bytes);
  if (free_[c] != nullptr) {
    void* block = free_[c];
    free_[c] = *static_cast<void**>(block);
    *static_cast<void**>(block) = nullptr;
    return block;
  }
  const size_t size = ClassSize(c);
  if (bump_ == nullptr || static_cast<size_t>(bump_end_ - bump_) < size) {
    // What is left of the chunk goes to the smaller classes' free lists.
    while (bump_ != nullptr && static_cast<size_t>(bump_end_ - bump_) >= kSmallest) {
      const int fit =
          static_cast<int>(std::bit_width(static_cast<size_t>(bump_end_ - bump_) / kSmallest)) - 1;
      *reinterpret_cast<void**>(bump_) = free_[fit];
      free_[fit] = bump_;
      bump_ += ClassSize(fit);
    }
    bump_ = MapLocked(kChunk, false);
    if (bump_ == nullptr) throw std::bad_alloc();
    bump_end_ = bump_ + kChunk;
  }
  void* block = bump_;
  bump_ += size;
  return block;
}

void SiteMemory::Unmap(const Range& range) {
  sodium_munlock(range.start, range.size);  // wipes, then unlocks
  if (range.large) {
    UnmapLargeBlock(range.start, range.size);
  } else {
    munmap(range.start, range.size);
  }
}

void* SiteMemory::do_allocate(size_t bytes, size_t alignment) {
  if (!locked_) return heap_.allocate(bytes, alignment);
  if (alignment > kSmallest) {
    uint8_t* own = MapLocked(PageRounded(bytes), true);
    if (own == nullptr) throw std::bad_alloc();
    return own;
  }
  // Blocks lie at multiples of 16 bytes in page-aligned chunks; a stricter
  // alignment gets pages of its own.
  return FromArena(bytes);
}

void SiteMemory::do_deallocate(void* p, size_t bytes, size_t alignment) {
  const Range* range = Find(p);
  if (range == nullptr) {
    heap_.deallocate(p, bytes, alignment);
    return;
  }
  if (range->own) {
    arena_bytes_ -= range->size;
    Unmap(*range);
    ranges_.erase(ranges_.begin() + (range - ranges_.data()));
    return;
  }
  const int c = ClassOf(bytes);
  sodium_memzero(p, ClassSize(c));
  *static_cast<void**>(p) = free_[c];
  free_[c] = p;
}

void ReleaseText(std::pmr::string& text) {
  text.resize(text.capacity());
  WipeMemory(text.data(), text.size());
  text.clear();
  text.shrink_to_fit();
}

std::optional<uint64_t> MemoryLockLimit() {
  struct rlimit limit {};
  if (getrlimit(RLIMIT_MEMLOCK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return std::nullopt;
  }
  return static_cast<uint64_t>(limit.rlim_cur);
}

}  // namespace platform
