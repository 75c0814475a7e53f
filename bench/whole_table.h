// The measuring loop shared by every whole-table benchmark. Each iteration
// lays its files down afresh (untimed), runs the operation once on a new
// session (timed, wall clock: flushing to disk is part of the cost), checks
// what it did (untimed) and then performs the operation's I/O floor (timed
// separately). The counters give the floor, the ratio to it and the heap
// peak against the data file's size.
//
// The session is the state the operation runs on: the whole program on the
// headless back-end (bench::Session) or the site state alone
// (bench::StoreSession). It is built from the folder and the data file and
// has Run(f) (false when f waited for a key never pushed) and KeysUsed().
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "bench/bench_files.h"
#include "bench/heap_counter.h"

namespace bench {

// The files one benchmark works on, all in its own folder.
struct BenchFiles {
  TempFolder folder;
  std::string data = folder.File("SITES.DAT");
  std::string text = folder.File("SITES.TXT");       // import file
  std::string output = folder.File("OUTPUT.TXT");    // export, listing or copy
  std::string reference = folder.File("FLOOR.DAT");  // a file of the input's size
  std::string scratch = folder.File("SCRATCH.BIN");  // the floor's output
};

// Every step but run and floor may be left empty.
template <class S>
struct WholeTableCase {
  int records = 0;                                            // the table size
  std::function<void(const BenchFiles&)> lay_down;            // files before each run
  std::function<void(S&)> prepare;                            // keys, marks, search string
  std::function<void(S&, const BenchFiles&)> run;             // the operation
  std::function<std::string(S&, const BenchFiles&)> check;    // "" when it did its job
  std::function<IoFloor(const BenchFiles&)> floor;            // after the run
};

// The counters of the best run; nothing when no run completed.
void ReportWholeTable(benchmark::State& state, int records, int64_t runs, double op_seconds,
                      double floor_seconds, int64_t heap_peak);

template <class S>
void MeasureWholeTable(benchmark::State& state, const WholeTableCase<S>& c) {
  BenchFiles files;
  // Best of the runs for both: other work on the machine only ever adds time,
  // so the least time is the truest of each.
  double op_seconds = 1e30;
  double floor_seconds = 1e30;
  int64_t heap_peak = 0;
  int64_t runs = 0;
  state.counters["records"] = c.records;
  for (auto _ : state) {
    if (c.lay_down) c.lay_down(files);
    auto session = std::make_unique<S>(files.folder.path(), files.data);
    if (c.prepare) c.prepare(*session);

    const HeapPeak heap;
    const double start = WallSeconds();
    const bool returned = session->Run([&] { c.run(*session, files); });
    const double seconds = WallSeconds() - start;
    heap_peak = std::max(heap_peak, heap.Rise());
    state.SetIterationTime(seconds);

    if (!returned) {
      state.SkipWithError("the operation waited for a key that was never pushed");
      break;
    }
    if (!session->KeysUsed()) {
      state.SkipWithError("the operation returned before using every pushed key");
      break;
    }
    if (const std::string fault = c.check ? c.check(*session, files) : ""; !fault.empty()) {
      state.SkipWithError(fault.c_str());
      break;
    }
    session.reset();
    op_seconds = std::min(op_seconds, seconds);
    floor_seconds = std::min(floor_seconds, MeasureFloor(c.floor(files), files.scratch));
    ++runs;
  }
  ReportWholeTable(state, c.records, runs, op_seconds, floor_seconds, heap_peak);
}

}  // namespace bench
