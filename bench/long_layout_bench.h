// The long-field layout's reader and writer at the three table sizes,
// beside the read of the same table as DOS records, and the two turns of a
// data file from one layout to the other.
#pragma once

namespace bench {

void RegisterLongLayoutBenchmarks();

}  // namespace bench
