// Each iteration lays the files down afresh (untimed, flushed), runs the
// merge once (timed, wall clock), checks the merged file (untimed) and then
// performs the I/O floor: every input read once, the merged table written
// and flushed once, and for --merge the copy of the old table kept before
// it; then the safe floor (bench_files.h), which adds the read-back, the
// rename over the old table and the flush of the folder.
#include "bench/merge_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "app/merge_command.h"
#include "bench/bench_files.h"
#include "bench/tables.h"
#include "sites/long_layout/layout_conversion.h"
#include "sites/long_layout/long_table.h"

namespace bench {

namespace {

// A stream buffer that takes every byte and keeps none.
class DiscardingBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c == traits_type::eof() ? 0 : c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

std::span<const uint8_t> Span(const std::string& bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

struct MergeFiles {
  std::string ours, theirs, base;  // base empty: a two-way merge
  uint64_t merged_size = 0;
};

// The long table of n sites, and the other machine's copy of it with every
// second site's password changed later.
MergeFiles LongFiles(int n) {
  sites::LongTable table;
  if (!sites::DosTableToLong(Span(TableOf(n).sorted_bytes), 1000, "bench", &table).ok()) return {};
  MergeFiles files;
  sites::SerializeLongTable(table, &files.ours);
  for (size_t i = 0; i < table.sites.size(); i += 2) {
    table.sites[i].Text(sites::Field::kPassword) = "Zq8#tLw2!pVx9$mRk4&nYc7";
    table.sites[i].changed = 2000;
  }
  sites::SerializeLongTable(table, &files.theirs);
  files.merged_size = files.theirs.size();
  return files;
}

// The DOS table as git's ancestor and ours, theirs with every second site's
// password changed.
MergeFiles DosFiles(int n) {
  MergeFiles files;
  files.base = files.ours = files.theirs = TableOf(n).sorted_bytes;
  for (size_t at = 0; at < files.theirs.size(); at += 2 * sites::kRecordSize) {
    files.theirs.replace(at + 122, 15, "Zq8#tLw2!pVx9$m");
  }
  files.merged_size = files.theirs.size();
  return files;
}

void MeasureMerge(benchmark::State& state, int n, const MergeFiles& files) {
  TempFolder folder;
  const std::string ours = folder.File("SITES.DAT");
  const std::string theirs = folder.File("SITES.sync-conflict-20261231-101500-ABCDEFG.DAT");
  const std::string base = folder.File("BASE.DAT");
  const std::string scratch = folder.File("SCRATCH.BIN");
  const bool driver = !files.base.empty();
  DiscardingBuffer discarded;
  IoFloor floor;
  floor.reads = {ours, theirs};
  if (driver) floor.reads.push_back(base);
  floor.write_bytes = files.merged_size;
  floor.flush = true;
  floor.replaced_bytes = files.ours.size();
  floor.copy_bytes = driver ? 0 : files.ours.size();
  double op_seconds = 1e30, floor_seconds = 1e30, safe_floor_seconds = 1e30;
  state.counters["records"] = n;
  for (auto _ : state) {
    WriteWholeFile(ours, files.ours);
    WriteWholeFile(theirs, files.theirs);
    if (driver) WriteWholeFile(base, files.base);
    RemoveFile(ours + ".old");
    // The summary goes nowhere, as a shell's to /dev/null would (the
    // command line rows do the same); the errors are kept for the report.
    std::ostream summary(&discarded);
    std::ostringstream quiet;
    app::MergeCommandIo io;
    io.output = &summary;
    io.errors = &quiet;
    const double start = WallSeconds();
    const int status = app::RunMergeCommand({ours, theirs, driver ? base : "", false}, io);
    const double seconds = WallSeconds() - start;
    state.SetIterationTime(seconds);
    if (status != 0 || FileSize(ours) != files.merged_size) {
      state.SkipWithError(("the merge failed: " + quiet.str()).c_str());
      return;
    }
    op_seconds = std::min(op_seconds, seconds);
    WriteWholeFile(ours, files.ours);
    floor_seconds = std::min(floor_seconds, MeasureFloor(floor, scratch));
    WriteWholeFile(ours, files.ours);
    safe_floor_seconds = std::min(safe_floor_seconds, MeasureSafeFloor(floor, scratch));
  }
  state.counters["safe_floor_ms"] = safe_floor_seconds * 1e3;
  state.counters["op_ms"] = op_seconds * 1e3;
  state.counters["floor_ms"] = floor_seconds * 1e3;
  state.counters["x_floor"] = op_seconds / floor_seconds;
}

void Register(const char* name, const std::function<MergeFiles(int)>& make) {
  for (const int n : kSizes) {
    benchmark::RegisterBenchmark(
        name, [make, n](benchmark::State& state) { MeasureMerge(state, n, make(n)); })
        ->Arg(n)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(n < kSizes[2] ? 30 : 10);
  }
}

}  // namespace

void RegisterMergeBenchmarks() {
  Register("Merge/long", LongFiles);
  Register("Merge/dos_driver", DosFiles);
}

}  // namespace bench
