// Registers the benchmark of the site list's filter as you type: every key
// typed into the filter line, on the full screen, must answer at once.
#pragma once

namespace bench {

void RegisterFilterBenchmarks();

}  // namespace bench
