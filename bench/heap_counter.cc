#include "bench/heap_counter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/large_pages.h"

namespace bench {

namespace {

// The benchmarks allocate from one thread, so plain loads and stores do:
// a locked add on every allocation would slow the very operations that are
// being timed.
std::atomic<int64_t> in_use{0};
std::atomic<int64_t> peak{0};

void Count(void* p) {
  if (p == nullptr) return;
  const int64_t now =
      in_use.load(std::memory_order_relaxed) + static_cast<int64_t>(malloc_usable_size(p));
  in_use.store(now, std::memory_order_relaxed);
  if (now > peak.load(std::memory_order_relaxed)) peak.store(now, std::memory_order_relaxed);
}

void Uncount(void* p) {
  if (p == nullptr) return;
  in_use.store(in_use.load(std::memory_order_relaxed) - static_cast<int64_t>(malloc_usable_size(p)),
               std::memory_order_relaxed);
}

void* Allocate(size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  Count(p);
  return p;
}

void* AllocateAligned(size_t size, std::align_val_t align) {
  const size_t a = static_cast<size_t>(align);
  const size_t rounded = (size + a - 1) / a * a;
  void* p = std::aligned_alloc(a, rounded == 0 ? a : rounded);
  if (p == nullptr) throw std::bad_alloc();
  Count(p);
  return p;
}

void Release(void* p) {
  Uncount(p);
  std::free(p);
}

}  // namespace

int64_t HeapInUse() { return in_use.load(std::memory_order_relaxed); }

HeapPeak::HeapPeak()
    : base_(in_use.load(std::memory_order_relaxed)),
      large_base_(static_cast<int64_t>(platform::LargeBlockBytesInUse())) {
  peak.store(base_, std::memory_order_relaxed);
  platform::ResetLargeBlockPeak();
}

// The program's large blocks are mapped apart from the heap; both peaks are
// added, which may count more than was ever in use at one moment, never less.
int64_t HeapPeak::Rise() const {
  return peak.load(std::memory_order_relaxed) - base_ +
         static_cast<int64_t>(platform::LargeBlockBytesPeak()) - large_base_;
}

}  // namespace bench

void* operator new(size_t size) { return bench::Allocate(size); }
void* operator new[](size_t size) { return bench::Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return bench::Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  try {
    return bench::Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(size_t size, std::align_val_t align) {
  return bench::AllocateAligned(size, align);
}
void* operator new[](size_t size, std::align_val_t align) {
  return bench::AllocateAligned(size, align);
}
void operator delete(void* p) noexcept { bench::Release(p); }
void operator delete[](void* p) noexcept { bench::Release(p); }
void operator delete(void* p, size_t) noexcept { bench::Release(p); }
void operator delete[](void* p, size_t) noexcept { bench::Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { bench::Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { bench::Release(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { bench::Release(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { bench::Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { bench::Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { bench::Release(p); }
