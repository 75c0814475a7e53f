// What the whole-table benchmarks share: building their files, checking
// what an operation did, and registering a case at each table size.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/bench_files.h"
#include "bench/tables.h"
#include "bench/whole_table.h"
#include "sites/site_record.h"
#include "sites/site_state.h"

namespace bench {

inline uint64_t BytesOf(int records) { return static_cast<uint64_t>(records) * sites::kRecordSize; }

// Writes the file only when it is not already there at its size: the
// read-only operations leave their input as it was.
inline void Ensure(const std::string& path, const std::string& bytes) {
  if (FileSize(path) != bytes.size()) WriteWholeFile(path, bytes);
}

inline std::string Expect(bool ok, const std::string& fault) { return ok ? std::string() : fault; }

inline std::string CountIs(const sites::SiteState& state, int records) {
  return Expect(state.record_count == records,
                "the table holds " + std::to_string(state.record_count) + " sites, not " +
                    std::to_string(records));
}

inline std::string ReadBack(const std::string& path) {
  std::string bytes(FileSize(path), '\0');
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return {};
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
  std::fclose(in);
  return bytes;
}

inline IoFloor ReadOnly(const BenchFiles& f) { return {{f.data}, 0, false}; }

// `make(n)` gives the case at n sites.
template <typename Make>
void RegisterAtEachSize(const std::string& name, Make make) {
  for (const int n : kSizes) {
    benchmark::RegisterBenchmark(name.c_str(),
                                 [make, n](benchmark::State& state) {
                                   MeasureWholeTable(state, make(n));
                                 })
        ->Arg(n)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
  }
}

}  // namespace bench
