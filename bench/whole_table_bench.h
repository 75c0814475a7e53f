// Registers the program's whole-table benchmarks: the list lines, the search
// and the listings, each at each table size against its I/O floor, on the
// headless back-end.
#pragma once

namespace bench {

void RegisterWholeTableBenchmarks();

}  // namespace bench
