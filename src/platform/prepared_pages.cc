#include "platform/prepared_pages.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/large_pages.h"

namespace platform {

struct PreparedPages::Making {
  std::mutex mutex;
  std::condition_variable done_signal;
  bool done = false;
  bool abandoned = false;  // the owner is gone: the helper unmaps its pages
  uint8_t* start = nullptr;
  size_t size = 0;
};

namespace {

size_t PageRounded(size_t size) {
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return (size + page - 1) / page * page;
}

size_t AlignedUp(size_t offset, size_t alignment) {
  return (offset + alignment - 1) / alignment * alignment;
}

}  // namespace

PreparedPages::~PreparedPages() {
  Abandon();
  Unmap();
}

void PreparedPages::Prepare(size_t bytes) {
  if (blocks_ > 0) return;
  released_ = false;
  Collect(false);
  bytes = PageRounded(bytes);
  // Fewer bytes than one block of pages would serve: the heap's pages do.
  if (bytes < kSmallestBlock || size_ >= bytes || (making_ && making_bytes_ >= bytes)) return;
  Abandon();  // too few pages on the way: they go back as soon as they are made
  Unmap();
  auto making = std::make_shared<Making>();
  // The helper gets no signal: the program's thread is the one waiting for
  // them (a key, a resize, a request to end).
  sigset_t all;
  sigset_t old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  try {
    std::thread([making, bytes] {
      // On large pages: a few faults to make them rather than one a 4 KiB,
      // which a merge or a sort that comes at once would wait for.
      void* mapped = MapHugePages(bytes, true);
      const std::lock_guard<std::mutex> lock(making->mutex);
      if (mapped != nullptr) {
        if (making->abandoned) {
          UnmapHugePages(mapped, bytes);
        } else {
          making->start = static_cast<uint8_t*>(mapped);
          making->size = bytes;
        }
      }
      making->done = true;
      making->done_signal.notify_all();
    }).detach();
    making_ = std::move(making);
    making_bytes_ = bytes;
  } catch (const std::system_error&) {
    // No thread to be had: the blocks come from upstream, as without pages.
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void PreparedPages::Release() {
  released_ = true;
  Abandon();
  if (blocks_ == 0) Unmap();
}

void PreparedPages::Abandon() {
  if (!making_) return;
  {
    const std::lock_guard<std::mutex> lock(making_->mutex);
    if (!making_->done) {
      making_->abandoned = true;
    } else if (making_->start != nullptr) {
      UnmapHugePages(making_->start, making_->size);
    }
  }
  making_.reset();
}

void PreparedPages::WaitUntilReady() { Collect(true); }

void PreparedPages::Collect(bool wait) {
  if (!making_) return;
  std::unique_lock<std::mutex> lock(making_->mutex);
  if (wait) making_->done_signal.wait(lock, [this] { return making_->done; });
  if (!making_->done) return;
  start_ = making_->start;
  size_ = making_->size;
  used_ = 0;
  lock.unlock();
  making_.reset();
}

void PreparedPages::Unmap() {
  if (start_ != nullptr) UnmapHugePages(start_, size_);
  start_ = nullptr;
  size_ = 0;
  used_ = 0;
}

void* PreparedPages::do_allocate(size_t bytes, size_t alignment) {
  if (bytes >= kSmallestBlock && !released_) {
    Collect(true);
    const size_t at = AlignedUp(used_, std::max<size_t>(alignment, 64));
    if (start_ != nullptr && at <= size_ && bytes <= size_ - at) {
      used_ = at + bytes;
      ++blocks_;
      return start_ + at;
    }
  }
  return upstream_->allocate(bytes, alignment);
}

void PreparedPages::do_deallocate(void* p, size_t bytes, size_t alignment) {
  const auto* at = static_cast<const uint8_t*>(p);
  if (start_ != nullptr && at >= start_ && at < start_ + size_) {
    if (--blocks_ == 0) {
      used_ = 0;
      if (released_) Unmap();
    }
    return;
  }
  upstream_->deallocate(p, bytes, alignment);
}

}  // namespace platform
