// Heap use of the benchmarked operations. The benchmark binary replaces the
// global operator new and delete with counting versions, so the peak of
// live heap bytes during one operation can be read without any help from the
// program. (The counters are process-wide by necessity: operator new is.)
#pragma once

#include <cstdint>

namespace bench {

// Live heap bytes right now, as the allocator sized the blocks (the
// program's large blocks, platform/large_pages.h, not included).
int64_t HeapInUse();

// Measures the highest heap use above the level at construction, the
// program's large blocks included.
class HeapPeak {
 public:
  HeapPeak();
  // Bytes above the starting level at the highest point since construction.
  int64_t Rise() const;

 private:
  int64_t base_;
  int64_t large_base_;
};

}  // namespace bench
