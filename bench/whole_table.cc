#include "bench/whole_table.h"

#include "sites/site_record.h"

namespace bench {

void ReportWholeTable(benchmark::State& state, int records, int64_t runs, double op_seconds,
                      double floor_seconds, int64_t heap_peak) {
  if (runs == 0) return;
  const double file_bytes = static_cast<double>(records) * sites::kRecordSize;
  state.counters["op_ms"] = op_seconds * 1e3;
  state.counters["floor_ms"] = floor_seconds * 1e3;
  state.counters["x_floor"] = op_seconds / floor_seconds;
  state.counters["heap_x_file"] = static_cast<double>(heap_peak) / file_bytes;
}

}  // namespace bench
