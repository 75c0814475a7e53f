#include "platform/site_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
namespace {

// Bytes of this process locked in memory (VmLck of /proc/self/status).
size_t LockedBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmLck:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  }
  return 0;
}

bool AllZero(const void* p, size_t n) {
  const auto* bytes = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

TEST(SiteMemory, LockedBlocksAreWipedAsTheyAreFreedWhateverTheirSize) {
  SiteMemory memory;
  const size_t locked_before = LockedBytes();
  ASSERT_TRUE(memory.UseLockedPages(3 << 20));
#if !defined(__SANITIZE_ADDRESS__)  // the address sanitizer makes mlock do nothing
  EXPECT_GE(LockedBytes(), locked_before + (3 << 20));
#else
  (void)locked_before;
#endif
  for (const size_t size : {1ul, 16ul, 100ul, 4096ul, 65536ul, 65537ul, 1ul << 20}) {
    SCOPED_TRACE(size);
    void* block = memory.allocate(size);
    std::memset(block, 'p', size);
    memory.deallocate(block, size);
    if (size <= 65536) {
      // Still the arena's: its bytes can be looked at, and hold nothing.
      EXPECT_TRUE(AllZero(block, size));
      // The same block comes back for the same size.
      void* again = memory.allocate(size);
      EXPECT_EQ(again, block);
      memory.deallocate(again, size);
    }
  }
  EXPECT_FALSE(memory.lock_failed());
}

TEST(SiteMemory, ContainersOutliveAChangeOfHeapEitherWay) {
  SiteMemory memory;
  std::pmr::vector<std::pmr::string> before(&memory);
  before.emplace_back(200, 'a');  // from the ordinary heap
  ASSERT_TRUE(memory.UseLockedPages(0));
  std::pmr::string during(300, 'b', &memory);  // from the arena
  const char* at = during.data();
  before.emplace_back(200, 'c');  // grows: the heap's block goes back to the heap
  memory.UseOrdinaryHeap();
  std::pmr::string after(300, 'd', &memory);
  ReleaseText(during);  // the arena's block goes back, wiped
  EXPECT_TRUE(AllZero(at, 300));
  EXPECT_EQ(std::string_view(before[0]), std::string(200, 'a'));
  EXPECT_EQ(std::string_view(after), std::string(300, 'd'));
}

}  // namespace
}  // namespace platform
