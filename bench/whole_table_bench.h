// Registers the whole-table benchmarks: every operation that passes over the
// whole site table, at each table size, against its I/O floor.
#pragma once

namespace bench {

void RegisterWholeTableBenchmarks();

}  // namespace bench
