// linkvlt_bench: the program's operations at full scale against the physical
// floor of their I/O. Takes Google Benchmark's flags (--benchmark_filter=...,
// --benchmark_out=FILE --benchmark_out_format=json) and ends with the ratio
// table.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include "bench/filter_bench.h"
#include "bench/long_layout_bench.h"
#include "bench/password_bench.h"
#include "bench/ratio_reporter.h"
#include "bench/screen_bench.h"
#include "bench/sealed_bench.h"
#include "bench/whole_table_bench.h"

int main(int argc, char** argv) {
  // Every big block a fresh mapping, as in a new process: glibc otherwise
  // raises its threshold for mappings after the first big block is freed,
  // and later iterations would take pages already touched from the heap,
  // hiding the page faults a session pays. The loops also give freed heap
  // memory back between iterations (bench::GiveBackFreedMemory).
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RegisterScreenBenchmarks();
  bench::RegisterFilterBenchmarks();
  bench::RegisterWholeTableBenchmarks();
  bench::RegisterSealedBenchmarks();
  bench::RegisterLongLayoutBenchmarks();
  bench::RegisterPasswordBenchmarks();
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
