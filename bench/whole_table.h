// The measuring loop shared by every whole-table benchmark. Each iteration
// lays its files down afresh (untimed), runs the operation once on a new
// headless session (timed, wall clock: flushing to disk is part of the cost),
// checks what it did (untimed) and then performs the operation's I/O floor
// (timed separately). The counters give the floor, the ratio to it and the
// heap peak against the data file's size; rewrites that flush also give the
// floor of a rewrite with its safety steps (MeasureSafeFloor).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "bench/bench_files.h"
#include "bench/bench_session.h"

namespace bench {

// The files one benchmark works on, all in its own folder.
struct BenchFiles {
  TempFolder folder;
  std::string data = folder.File("SITES.DAT");
  std::string text = folder.File("SITES.TXT");        // import file
  std::string output = folder.File("OUTPUT.TXT");     // export, listing or copy
  std::string csv = folder.File("OUTPUT.CSV");        // the CSV export
  std::string settings = folder.File("LINKVLT.INI");  // the session's settings file
  std::string reference = folder.File("FLOOR.DAT");   // a file of the input's size
  std::string scratch = folder.File("SCRATCH.BIN");   // the floor's output
};

// Every step but run and floor may be left empty.
struct WholeTableCase {
  int records = 0;          // the table size
  uint64_t file_bytes = 0;  // the data file's size for the heap's ratio; 0: DOS records
  std::function<void(const BenchFiles&)> lay_down;                // files before each run
  std::function<void(Session&)> prepare;                          // keys, marks, search string
  std::function<void(Session&, const BenchFiles&)> run;           // the operation
  std::function<std::string(Session&, const BenchFiles&)> check;  // "" when it did its job
  std::function<IoFloor(const BenchFiles&)> floor;                // after the run
  // The screens the operation shows (keys pushed by this step too), run alone
  // on a new session after each run and timed apart: their time is taken off
  // the operation's, so that the pass itself is compared with the floor,
  // and is reported per screen.
  std::function<void(Session&)> screens;
  int screen_count = 0;
};

void MeasureWholeTable(benchmark::State& state, const WholeTableCase& c);

}  // namespace bench
