#include "platform/prepared_pages.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <memory_resource>
#include <vector>

#include "platform/site_memory.h"

namespace platform {
namespace {

// Counts what reaches the heap behind the prepared pages.
class CountingResource : public std::pmr::memory_resource {
 public:
  int allocations = 0;
  int deallocations = 0;

 private:
  void* do_allocate(size_t bytes, size_t alignment) override {
    ++allocations;
    return std::pmr::new_delete_resource()->allocate(bytes, alignment);
  }
  void do_deallocate(void* p, size_t bytes, size_t alignment) override {
    ++deallocations;
    std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
  }
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override {
    return this == &other;
  }
};

// Whether every page of the block is in memory already: a block of prepared
// pages costs no page fault when it is first written.
bool AllPagesResident(const void* block, size_t bytes) {
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<uintptr_t>(block) / page * page;
  const size_t span = reinterpret_cast<uintptr_t>(block) + bytes - start;
  std::vector<unsigned char> resident((span + page - 1) / page);
  if (mincore(reinterpret_cast<void*>(start), span, resident.data()) != 0) return false;
  for (const unsigned char r : resident)
    if ((r & 1) == 0) return false;
  return true;
}

constexpr size_t kBig = 16 * PreparedPages::kSmallestBlock;

TEST(PreparedPages, BigBlocksComeFromPagesInMemoryBeforeTheyAreTouched) {
  CountingResource heap;
  PreparedPages pages(&heap);
  pages.Prepare(6 * kBig);
  pages.WaitUntilReady();
  EXPECT_GE(pages.ready_bytes(), 6 * kBig);

  void* table = pages.allocate(4 * kBig, 64);
  void* keys = pages.allocate(2 * kBig, 64);
  void* small = pages.allocate(100, 8);  // a record held aside: the heap
  EXPECT_EQ(heap.allocations, 1);
  EXPECT_TRUE(AllPagesResident(table, 4 * kBig));
  EXPECT_TRUE(AllPagesResident(keys, 2 * kBig));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(keys) % 64, 0u);
  // The two blocks do not overlap: each keeps what is written into it.
  std::memset(table, 'T', 4 * kBig);
  std::memset(keys, 'K', 2 * kBig);
  EXPECT_EQ(static_cast<const char*>(table)[4 * kBig - 1], 'T');

  // Used up: the next big block is the heap's.
  void* more = pages.allocate(kBig, 64);
  EXPECT_EQ(heap.allocations, 2);
  pages.deallocate(more, kBig, 64);
  pages.deallocate(small, 100, 8);
  EXPECT_EQ(heap.deallocations, 2);

  // Once every block is back the same pages serve the next operation.
  pages.deallocate(keys, 2 * kBig, 64);
  pages.deallocate(table, 4 * kBig, 64);
  void* again = pages.allocate(6 * kBig, 64);
  EXPECT_EQ(again, table);
  EXPECT_EQ(heap.allocations, 2);
  pages.deallocate(again, 6 * kBig, 64);
}

TEST(PreparedPages, TheFirstBlockWaitsForPagesStillBeingMade) {
  CountingResource heap;
  PreparedPages pages(&heap);
  pages.Prepare(64 * kBig);  // 4 MiB: still being touched when asked for
  void* block = pages.allocate(64 * kBig, 64);
  EXPECT_EQ(heap.allocations, 0);
  EXPECT_TRUE(AllPagesResident(block, 64 * kBig));
  pages.deallocate(block, 64 * kBig, 64);
}

TEST(PreparedPages, GrowsOnlyWhenNoBlockIsOutAndReleasesToTheHeap) {
  CountingResource heap;
  PreparedPages pages(&heap);
  pages.Prepare(2 * kBig);
  void* block = pages.allocate(2 * kBig, 64);
  pages.Prepare(8 * kBig);  // a block is out: the pages stay as they are
  pages.WaitUntilReady();
  EXPECT_LT(pages.ready_bytes(), 8 * kBig);
  pages.deallocate(block, 2 * kBig, 64);
  pages.Prepare(8 * kBig);
  pages.WaitUntilReady();
  EXPECT_GE(pages.ready_bytes(), 8 * kBig);

  // Released (the file became an encrypted one): every block from the heap,
  // and one taken before goes back to the pages, not to the heap.
  void* before = pages.allocate(kBig, 64);
  pages.Release();
  EXPECT_EQ(pages.ready_bytes(), 0u);
  void* after = pages.allocate(kBig, 64);
  EXPECT_EQ(heap.allocations, 1);
  pages.deallocate(after, kBig, 64);
  pages.deallocate(before, kBig, 64);
  EXPECT_EQ(heap.deallocations, 1);
}

TEST(SiteMemory, TableMemoryOfAnEncryptedFileIsTheLockedArena) {
  SiteMemory memory;
  memory.PrepareTableMemory(4 * kBig);
  memory.WaitForTableMemory();
  EXPECT_GE(memory.table_memory_ready(), 4 * kBig);
  ASSERT_TRUE(memory.UseLockedPages(1 << 20) || memory.lock_failed());
  EXPECT_EQ(memory.TableMemory(), &memory);
  EXPECT_EQ(memory.table_memory_ready(), 0u);
  memory.PrepareTableMemory(4 * kBig);  // nothing for an encrypted file
  EXPECT_EQ(memory.table_memory_ready(), 0u);
}

}  // namespace
}  // namespace platform
