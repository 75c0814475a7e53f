// The long-field layout's reader and writer at the three table sizes,
// beside the read of the same table as DOS records, and the two turns of a
// data file from one layout to the other.
#pragma once

#include <string>

namespace bench {

// The bytes of a long-field file of the benchmarks' table of n sites (one of
// kSizes), with today's credentials mixed in; made once per size.
const std::string& LongFileOf(int n);

void RegisterLongLayoutBenchmarks();

}  // namespace bench
