#include "bench/whole_table.h"

#include <algorithm>

#include "bench/heap_counter.h"
#include "sites/site_record.h"

namespace bench {

void MeasureWholeTable(benchmark::State& state, const WholeTableCase& c) {
  BenchFiles files;
  // Best of the runs for both: other work on the machine only ever adds time,
  // so the least time is the truest of each.
  double op_seconds = 1e30;
  double floor_seconds = 1e30;
  double safe_floor_seconds = 1e30;
  double screen_seconds = 1e30;
  int64_t heap_peak = 0;
  size_t ready_bytes = 0;
  int64_t runs = 0;
  state.counters["records"] = c.records;
  for (auto _ : state) {
    GiveBackFreedMemory();
    if (c.lay_down) c.lay_down(files);
    auto session = std::make_unique<Session>(files.folder.path(), files.data);
    if (c.prepare) c.prepare(*session);

    const HeapPeak heap;
    const double start = WallSeconds();
    const bool returned = session->Run([&] { c.run(*session, files); });
    const double seconds = WallSeconds() - start;
    heap_peak = std::max(heap_peak, heap.Rise());
    // Pages made ready at the open for whole-table copies are mapped, not
    // taken from the heap: reported beside the heap's peak.
    ready_bytes = std::max(ready_bytes, session->sites.site_memory.table_memory_ready());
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
    const IoFloor floor = c.floor(files);
    floor_seconds = std::min(floor_seconds, MeasureFloor(floor, files.scratch));
    if (floor.flush) {
      safe_floor_seconds = std::min(safe_floor_seconds, MeasureSafeFloor(floor, files.scratch));
    }
    if (c.screens) {
      Session alone(files.folder.path(), files.data);
      const double screens_start = WallSeconds();
      const bool ended = alone.Run([&] { c.screens(alone); });
      screen_seconds = std::min(screen_seconds, WallSeconds() - screens_start);
      if (!ended || !alone.KeysUsed()) {
        state.SkipWithError("the screens alone did not use their keys");
        break;
      }
    }
    ++runs;
  }
  if (runs == 0) return;
  const double file_bytes = c.file_bytes > 0 ? static_cast<double>(c.file_bytes)
                                             : static_cast<double>(c.records) * sites::kRecordSize;
  if (c.screens) {
    // Best against best: the least time of each is the truest of each.
    state.counters["whole_ms"] = op_seconds * 1e3;
    state.counters["screen_us_each"] = screen_seconds * 1e6 / std::max(c.screen_count, 1);
    op_seconds = std::max(op_seconds - screen_seconds, 0.0);
  }
  if (safe_floor_seconds < 1e30) state.counters["safe_floor_ms"] = safe_floor_seconds * 1e3;
  state.counters["op_ms"] = op_seconds * 1e3;
  state.counters["floor_ms"] = floor_seconds * 1e3;
  state.counters["x_floor"] = op_seconds / floor_seconds;
  state.counters["heap_x_file"] = static_cast<double>(heap_peak) / file_bytes;
  state.counters["ready_x_file"] = static_cast<double>(ready_bytes) / file_bytes;
}

}  // namespace bench
