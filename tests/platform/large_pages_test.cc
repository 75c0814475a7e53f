#include "platform/large_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory_resource>
#include <string>

#include "platform/site_memory.h"

namespace platform {
namespace {

constexpr size_t kMiB = size_t{1} << 20;

// A large block is fresh zeroed memory that starts on a huge page's boundary,
// is counted while it is out and at its peak, and never takes more than
// twice its size; a small one is the upstream resource's.
TEST(LargePages, BlocksAreCountedAlignedZeroAndAtMostTwiceTheirSize) {
  LargePageMemory memory;
  const size_t before = LargeBlockBytesInUse();
  ResetLargeBlockPeak();
  for (const size_t size : {kMiB, kMiB + 1, 2 * kMiB, 5 * kMiB + 4096, 6 * kMiB + 300 * 1024}) {
    SCOPED_TRACE(size);
    void* block = memory.allocate(size, 16);
    const size_t mapped = LargeBlockBytesInUse() - before;
    EXPECT_GE(mapped, size);
    EXPECT_LE(mapped, 2 * size);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (2 * kMiB), 0u);
    const auto* bytes = static_cast<const unsigned char*>(block);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[size - 1], 0);
    std::memset(block, 'x', size);  // every byte is the block's to write
    memory.deallocate(block, size, 16);
    EXPECT_EQ(LargeBlockBytesInUse(), before);
  }
  EXPECT_GE(LargeBlockBytesPeak(), before + 6 * kMiB + 300 * 1024);
  void* small = memory.allocate(kLargeBlockMin - 1, 16);
  EXPECT_EQ(LargeBlockBytesInUse(), before);
  memory.deallocate(small, kLargeBlockMin - 1, 16);
}

// A plain file's big blocks are large blocks, an encrypted one's are the
// locked arena's; each goes back where it came from, whichever the memory
// uses when it is freed.
TEST(LargePages, SiteMemoryGivesBigBlocksBackWhereTheyCameFrom) {
  SiteMemory memory;
  const size_t before = LargeBlockBytesInUse();
  std::pmr::string plain(&memory);
  plain.assign(3 * kMiB, 'p');
  EXPECT_GT(LargeBlockBytesInUse(), before);
  ASSERT_TRUE(memory.UseLockedPages(kMiB));
  std::pmr::string sealed(&memory);
  sealed.assign(3 * kMiB, 's');
  memory.UseOrdinaryHeap();
  plain = std::pmr::string(&memory);  // a large block freed by the memory in its other mode
  sealed = std::pmr::string(&memory);
  plain.shrink_to_fit();
  sealed.shrink_to_fit();
  EXPECT_EQ(LargeBlockBytesInUse(), before);
}

}  // namespace
}  // namespace platform
