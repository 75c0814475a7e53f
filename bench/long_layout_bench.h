// The long-field layout's reader and writer at the three table sizes,
// beside the read of the same table as DOS records, and the two turns of a
// data file from one layout to the other.
#pragma once

#include <string>

namespace bench {

// The benchmarks' table of n sites (one of kSizes) as a long-field file,
// made once per size: the screen benchmarks' long rows open it too.
const std::string& LongFileOf(int n);

void RegisterLongLayoutBenchmarks();

}  // namespace bench
