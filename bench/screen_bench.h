// Registers the benchmarks of what the user waits for on the screen: the
// program's start-up, and single keys in the record view and the site list.
#pragma once

namespace bench {

void RegisterScreenBenchmarks();

}  // namespace bench
