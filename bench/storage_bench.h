// Registers the storage benchmarks: every operation of the site storage that
// passes over the whole table, at each table size, against its I/O floor.
#pragma once

namespace bench {

void RegisterStorageBenchmarks();

}  // namespace bench
