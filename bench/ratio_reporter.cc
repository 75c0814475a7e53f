#include "bench/ratio_reporter.h"

#include <cstdio>
#include <ostream>

namespace bench {

namespace {

double Counter(const benchmark::BenchmarkReporter::Run& run, const char* name, double absent) {
  const auto it = run.counters.find(name);
  return it == run.counters.end() ? absent : it->second.value;
}

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    if (run.run_type != Run::RT_Iteration) continue;
    Row row;
    row.operation = run.run_name.function_name;
    row.records = static_cast<int>(Counter(run, "records", 0));
    if (run.error_occurred) {
      row.error = run.error_message;
    } else {
      // The best run where the benchmark kept one, else the mean.
      row.millis = Counter(run, "op_ms", run.GetAdjustedRealTime() *
                                             benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                                             benchmark::GetTimeUnitMultiplier(run.time_unit));
    }
    row.floor_millis = Counter(run, "floor_ms", 0);
    row.x_floor = Counter(run, "x_floor", 0);
    row.heap_x_file = Counter(run, "heap_x_file", -1);
    row.key_micros = Counter(run, "cpu_us_per_key", -1);
    row.first_screen_millis = Counter(run, "first_screen_ms", -1);
    row.sealed_change = Counter(run, "sealed_change", 0) != 0;
    row.sealed_open = Counter(run, "sealed_open", 0) != 0;
    rows_.push_back(row);
  }
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  PrintTable(GetOutputStream());
}

const RatioReporter::Row* RatioReporter::Find(const std::string& operation, int records) const {
  for (const Row& row : rows_)
    if (row.operation == operation && row.records == records && row.error.empty()) return &row;
  return nullptr;
}

void RatioReporter::PrintTable(std::ostream& out) const {
  if (rows_.empty()) return;
  char line[256];
  out << "\nOperation against its floor (time per run; floor: read the input once with read(),\n"
         "write the output once, plus one fsync where the operation flushes; start-up: the\n"
         "same start-up on 340 sites; keys: CPU per key; Sealed changes: the same change on\n"
         "the plain file)\n\n";
  std::snprintf(line, sizeof line, "%-28s %7s %11s %11s %8s %8s %9s  %s\n", "operation", "sites",
                "time ms", "floor ms", "x floor", "growth", "heap/file", "target");
  out << line;
  std::vector<std::string> misses;
  for (const Row& row : rows_) {
    if (!row.error.empty()) {
      std::snprintf(line, sizeof line, "%-28s %7d  FAILED: %s\n", row.operation.c_str(),
                    row.records, row.error.c_str());
      out << line;
      misses.push_back(row.operation + " " + std::to_string(row.records) + " failed");
      continue;
    }
    const bool key = row.key_micros >= 0;
    const bool start_up = row.first_screen_millis >= 0;
    const bool largest = row.records == 32767;
    // Cost per site at 32,767 against 4,096: 1.0 is exactly linear.
    std::string growth = "";
    if (largest && !key && !start_up) {
      if (const Row* mid = Find(row.operation, 4096); mid && mid->millis > 0) {
        const double g = (row.millis / row.records) / (mid->millis / mid->records);
        growth = Format("%.2f", g);
        if (g > kMaxGrowth) misses.push_back(row.operation + ": grows faster than the table");
      }
    }
    std::string target;
    bool holds = true;
    if (row.sealed_open) {
      holds = row.millis < kMaxSealedOpenMillis;
      target = holds ? "< 1 s with the key" : ">= 1 s MISS";
    } else if (row.sealed_change) {
      holds = !largest || row.x_floor <= kMaxSealedChangeRatio;
      if (largest) target = holds ? "<= 1.5x plain" : "> 1.5x plain MISS";
    } else if (key) {
      holds = row.key_micros < kMaxKeyMicros;
      target = Format("%.1f us/key", row.key_micros) + (holds ? " < 50" : " >= 50 MISS");
    } else if (start_up) {
      holds = row.x_floor <= kMaxStartUpRatio;
      target = Format("first screen %.2f ms", row.first_screen_millis) +
               (holds ? "" : " MISS: depends on size");
    } else if (largest) {
      const bool ratio_ok = row.x_floor <= kMaxFloorRatio;
      const bool heap_ok = row.heap_x_file < kMaxHeapPerFileByte;
      holds = ratio_ok && heap_ok;
      target = std::string(ratio_ok ? "<= 3x" : "> 3x MISS") + (heap_ok ? ", heap < 4x" : ", heap MISS");
    }
    if (!holds) misses.push_back(row.operation + " at " + std::to_string(row.records) + ": " + target);
    std::snprintf(line, sizeof line, "%-28s %7d %11.3f %11s %8s %8s %9s  %s\n",
                  row.operation.c_str(), row.records, row.millis,
                  key || row.sealed_open ? "-" : Format("%.3f", row.floor_millis).c_str(),
                  key || row.sealed_open ? "-" : Format("%.2f", row.x_floor).c_str(),
                  growth.c_str(),
                  row.heap_x_file >= 0 ? Format("%.2f", row.heap_x_file).c_str() : "-",
                  target.c_str());
    out << line;
  }
  out << "\nTargets: whole-table operations at 32,767 sites within 3x of their floor, cost per\n"
         "site growing at most 1.5x from 4,096 to 32,767 sites, heap peak under 4x the data\n"
         "file; a key under 50 us of CPU; start-up within 1.5x of start-up on 340 sites; an\n"
         "encrypted file opens in under a second and a change on it costs at most 1.5x the\n"
         "same change on the plain file.\n";
  if (misses.empty()) {
    out << "All targets hold.\n";
  } else {
    out << "Missed:\n";
    for (const std::string& miss : misses) out << "  " << miss << "\n";
  }
}

}  // namespace bench
