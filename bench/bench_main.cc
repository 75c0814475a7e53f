// linkvlt_bench: the program's operations at full scale against the physical
// floor of their I/O. Takes Google Benchmark's flags (--benchmark_filter=...,
// --benchmark_out=FILE --benchmark_out_format=json) and ends with the ratio
// table. `linkvlt_bench --write_table=N:FILE` only writes the generated table
// of N sites, in the order they were made, as a data file (the sort timed
// from outside, bench/outside_sort.py).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bench/bench_files.h"
#include "bench/command_line_bench.h"
#include "bench/filter_bench.h"
#include "bench/long_layout_bench.h"
#include "bench/merge_bench.h"
#include "bench/password_bench.h"
#include "bench/ratio_reporter.h"
#include "bench/screen_bench.h"
#include "bench/sealed_bench.h"
#include "bench/tables.h"
#include "bench/whole_table_bench.h"

namespace {

// N:FILE; false when it is not that.
bool WriteTable(std::string_view argument) {
  const size_t colon = argument.find(':');
  if (colon == std::string_view::npos) return false;
  const int count = std::atoi(std::string(argument.substr(0, colon)).c_str());
  if (count != bench::kSizes[0] && count != bench::kSizes[1] && count != bench::kSizes[2]) {
    return false;
  }
  bench::WriteWholeFile(std::string(argument.substr(colon + 1)),
                        bench::TableOf(count).random_bytes);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr std::string_view kWriteTable = "--write_table=";
  if (argc == 2 && std::string_view(argv[1]).starts_with(kWriteTable)) {
    if (WriteTable(std::string_view(argv[1]).substr(kWriteTable.size()))) return 0;
    std::fprintf(stderr, "linkvlt_bench: --write_table=N:FILE, N one of 340, 4096, 32767\n");
    return 2;
  }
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
  bench::RegisterMergeBenchmarks();
  bench::RegisterPasswordBenchmarks();
  bench::RegisterCommandLineBenchmarks();
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
