// linkvlt_bench: the program's operations at full scale against the physical
// floor of their I/O. Takes Google Benchmark's flags (--benchmark_filter=...,
// --benchmark_out=FILE --benchmark_out_format=json) and ends with the ratio
// table.
#include <benchmark/benchmark.h>

#include "bench/command_line_bench.h"
#include "bench/filter_bench.h"
#include "bench/long_layout_bench.h"
#include "bench/merge_bench.h"
#include "bench/password_bench.h"
#include "bench/ratio_reporter.h"
#include "bench/screen_bench.h"
#include "bench/sealed_bench.h"
#include "bench/whole_table_bench.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RegisterScreenBenchmarks();
  bench::RegisterFilterBenchmarks();
  bench::RegisterWholeTableBenchmarks();
  bench::RegisterSealedBenchmarks();
  bench::RegisterLongLayoutBenchmarks();
  bench::RegisterMergeBenchmarks();
  bench::RegisterPasswordBenchmarks();
  bench::RegisterCommandLineBenchmarks();
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
