// The memory that holds the text of sites: the list lines, the copies of the
// table that reading, sorting, exporting and searching make, the filter's
// fold. For a plain data file it is the ordinary heap, its big blocks on
// large pages (large_pages.h). Once the open file is
// encrypted, it takes its pages from an arena that is locked against
// swapping (where the system's limit allows), kept out of core dumps and
// wiped block by block as each is freed; what it gives back to the system is
// wiped as well. Containers take it as their std::pmr::memory_resource, so
// that no path that copies site text can miss it.
//
// Blocks made before a switch go back where they came from, so a container
// may outlive a change of the data file. Not for use from more than one
// thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <optional>
#include <string>
#include <vector>

#include "platform/large_pages.h"
#include "platform/prepared_pages.h"

namespace platform {

class SiteMemory : public std::pmr::memory_resource {
 public:
  SiteMemory() = default;
  ~SiteMemory() override;
  SiteMemory(const SiteMemory&) = delete;
  SiteMemory& operator=(const SiteMemory&) = delete;

  // New blocks come from the locked arena from now on; at least
  // `expected_bytes` of it are taken and locked at once, so that a limit
  // too small shows now rather than halfway through a sort. False when
  // those pages could not be locked (the arena is used all the same: wiped
  // on free, out of core dumps, but it may reach swap).
  bool UseLockedPages(size_t expected_bytes);
  // Locks the pages of a buffer that lives elsewhere (the record buffer in
  // the state itself) for the rest of the run; a failure counts as one of
  // the arena's.
  void LockInPlace(void* bytes, size_t size);
  // New blocks come from the ordinary heap from now on (a plain file).
  void UseOrdinaryHeap();

  // Memory for an operation on the whole table of a plain file (its copy of
  // the table, the sort's keys): pages made ready ahead by PrepareTableMemory
  // (see prepared_pages.h) while they last, else this memory. While the file
  // is encrypted it is this memory alone, the locked arena.
  std::pmr::memory_resource* TableMemory() {
    return locked_ ? static_cast<std::pmr::memory_resource*>(this) : &table_pages_;
  }
  // Starts making `bytes` of it ready for a plain file; nothing while the
  // file is encrypted. Returns at once.
  void PrepareTableMemory(size_t bytes) {
    if (!locked_) table_pages_.Prepare(bytes);
  }
  // Waits until the memory being made ready is ready.
  void WaitForTableMemory() { table_pages_.WaitUntilReady(); }
  size_t table_memory_ready() const { return locked_ ? 0 : table_pages_.ready_bytes(); }
  bool locked_pages() const { return locked_; }
  // Whether some page of the arena could not be locked since the last
  // UseLockedPages.
  bool lock_failed() const { return lock_failed_; }
  // Arena bytes taken from the system and not given back.
  size_t arena_bytes() const { return arena_bytes_; }

 private:
  struct Range {
    uint8_t* start;
    size_t size;
    bool own;    // one block of its own, given back when freed
    bool large;  // made by MapLargeBlock
  };
  static constexpr int kClasses = 13;  // 16 bytes .. 64 KiB

  void* do_allocate(size_t bytes, size_t alignment) override;
  void do_deallocate(void* p, size_t bytes, size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }

  // The range that holds p, or nullptr when p came from the ordinary heap.
  const Range* Find(const void* p) const;
  uint8_t* MapLocked(size_t size, bool own);
  static void Unmap(const Range& range);
  void* FromArena(size_t bytes);

  bool locked_ = false;
  bool lock_failed_ = false;
  size_t arena_bytes_ = 0;
  std::vector<Range> ranges_;  // sorted by start
  void* free_[kClasses] = {};
  uint8_t* bump_ = nullptr;
  uint8_t* bump_end_ = nullptr;
  // A plain file's blocks: the heap's, the big ones (a table read whole,
  // its copies) large blocks; their size alone tells them apart again when
  // they are freed, whatever the memory is used for by then.
  LargePageMemory heap_;
  PreparedPages table_pages_{this};
};

// The text wiped and its memory given back. Assigning an empty string is
// not enough: the string keeps its memory, text and all.
void ReleaseText(std::pmr::string& text);

// The soft limit on locked memory (ulimit -l) in bytes; nullopt when there
// is none.
std::optional<uint64_t> MemoryLockLimit();

}  // namespace platform
