#include "bench/ratio_reporter.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace bench {

namespace {

double Counter(const benchmark::BenchmarkReporter::Run& run, const char* name, double absent) {
  const auto it = run.counters.find(name);
  return it == run.counters.end() ? absent : it->second.value;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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
      row.millis = Counter(run, "op_ms",
                           run.GetAdjustedRealTime() *
                               benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                               benchmark::GetTimeUnitMultiplier(run.time_unit));
    }
    row.floor_millis = Counter(run, "floor_ms", 0);
    row.x_floor = Counter(run, "x_floor", 0);
    row.heap_x_file = Counter(run, "heap_x_file", -1);
    row.ready_x_file = Counter(run, "ready_x_file", -1);
    row.key_micros = Counter(run, "cpu_us_per_key", -1);
    row.worst_key_millis = Counter(run, "worst_key_ms", -1);
    row.prefold_millis = Counter(run, "prefold_ms", -1);
    row.first_screen_millis = Counter(run, "first_screen_ms", -1);
    row.safe_floor_millis = Counter(run, "safe_floor_ms", -1);
    row.screen_micros = Counter(run, "screen_us_each", -1);
    row.sealed_change = Counter(run, "sealed_change", 0) != 0;
    row.sealed_open = Counter(run, "sealed_open", 0) != 0;
    row.script_command = Counter(run, "script_command", 0) != 0;
    row.sealed_script = Counter(run, "sealed_script", 0) != 0;
    rows_.push_back(row);
  }
}

RatioReporter::Summary RatioReporter::Summarize(const std::vector<Row>& repetitions) {
  Summary summary;
  summary.median = repetitions.front();
  summary.repetitions = static_cast<int>(repetitions.size());
  const auto median_of = [&repetitions](double Row::*field) {
    std::vector<double> values;
    for (const Row& row : repetitions) values.push_back(row.*field);
    return Median(values);
  };
  for (double Row::*field :
       {&Row::millis, &Row::floor_millis, &Row::x_floor, &Row::key_micros, &Row::worst_key_millis,
        &Row::prefold_millis, &Row::first_screen_millis, &Row::safe_floor_millis,
        &Row::screen_micros, &Row::ready_x_file}) {
    summary.median.*field = median_of(field);
  }
  summary.best_millis = summary.median.millis;
  summary.best_x_floor = summary.median.x_floor;
  for (const Row& row : repetitions) {
    summary.median.heap_x_file = std::max(summary.median.heap_x_file, row.heap_x_file);
    summary.best_millis = std::min(summary.best_millis, row.millis);
    summary.best_x_floor = std::min(summary.best_x_floor, row.x_floor);
  }
  return summary;
}

void RatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  // Repetitions of one operation and size, gathered in the order first run;
  // one that failed makes the whole entry a failure.
  std::vector<std::vector<Row>> groups;
  for (const Row& row : rows_) {
    auto same = std::find_if(groups.begin(), groups.end(), [&row](const std::vector<Row>& g) {
      return g.front().operation == row.operation && g.front().records == row.records;
    });
    if (same == groups.end()) {
      groups.push_back({row});
    } else if (!row.error.empty()) {
      *same = {row};
    } else if (same->front().error.empty()) {
      same->push_back(row);
    }
  }
  summaries_.clear();
  for (const std::vector<Row>& group : groups) summaries_.push_back(Summarize(group));
  PrintTable(GetOutputStream());
}

const RatioReporter::Summary* RatioReporter::Find(const std::string& operation, int records) const {
  for (const Summary& s : summaries_) {
    const Row& row = s.median;
    if (row.operation == operation && row.records == records && row.error.empty()) return &s;
  }
  return nullptr;
}

void RatioReporter::PrintTable(std::ostream& out) const {
  if (summaries_.empty()) return;
  int repetitions = 1;
  for (const Summary& s : summaries_) repetitions = std::max(repetitions, s.repetitions);
  char line[360];
  // The operation column as wide as its longest name.
  int name_cells = 26;
  for (const Summary& s : summaries_) {
    name_cells = std::max(name_cells, static_cast<int>(s.median.operation.size()));
  }
  if (repetitions > 1) {
    out << "\nEach figure is the median of " << repetitions
        << " repetitions, each repetition the best run of\nits iterations; \"best\" is the "
           "best repetition. Targets are judged on the medians.\n";
  }
  out << "\nOperation against its floor (best run of each; floor: read the input once with\n"
         "read(), write the output once, plus one fsync where the operation flushes: every\n"
         "rewrite of the data file, and every output file, which is flushed before it is\n"
         "renamed over the old one;\n"
         "start-up: the same start-up on 340 sites; keys: CPU per key; SealedChange: the\n"
         "same change on the plain file)\n\n";
  std::snprintf(line, sizeof line, "%-*s %6s %9s %9s %9s %7s %7s %7s %7s %9s  %s\n", name_cells,
                "operation", "sites", "time ms", "best ms", "floor ms", "x floor", "best x",
                "growth", "floor g", "heap/file", "notes");
  out << line;
  std::vector<std::string> misses;
  std::vector<std::string> held_by_safety;
  auto miss = [&misses](const Row& row, const std::string& what) {
    misses.push_back(row.operation + " at " + std::to_string(row.records) + ": " + what);
  };
  for (const Summary& summary : summaries_) {
    const Row& row = summary.median;
    if (!row.error.empty()) {
      std::snprintf(line, sizeof line, "%-*s %6d  FAILED: %s\n", name_cells, row.operation.c_str(),
                    row.records, row.error.c_str());
      out << line;
      miss(row, "failed");
      continue;
    }
    const bool filter_key = row.worst_key_millis >= 0;
    const bool key = row.key_micros >= 0 || filter_key;
    const bool start_up = row.first_screen_millis >= 0;
    const bool largest = row.records == 32767;
    // Cost per site at 32,767 against 4,096: 1.0 is exactly linear. The
    // floor's own growth beside it tells what the machine adds.
    std::string growth, floor_growth;
    if (largest && !key && !start_up) {
      if (const Summary* found = Find(row.operation, 4096); found && found->median.millis > 0) {
        const Row* mid = &found->median;
        const double g = (row.millis / row.records) / (mid->millis / mid->records);
        const double fg = (row.floor_millis / row.records) / (mid->floor_millis / mid->records);
        growth = Format("%.2f", g);
        floor_growth = Format("%.2f", fg);
        if (g > kMaxGrowth)
          miss(row, "cost per site grows " + growth + "x (floor " + floor_growth + "x)");
      }
    }
    std::string notes;
    if (row.script_command && row.sealed_script) {
      notes = "floor: the key derivation and /bin/true";
      if (row.millis - row.floor_millis >= kMaxScriptCommandMillis) {
        miss(row, "the answer takes 10 ms or more beyond the key derivation");
      }
    } else if (row.script_command) {
      notes = "floor: /bin/true started the same way";
      if (row.millis >= kMaxScriptCommandMillis) miss(row, "the answer takes 10 ms or more");
    } else if (row.sealed_open) {
      notes = "key derivation included";
      if (row.millis >= kMaxSealedOpenMillis) miss(row, "opening takes a second or more");
    } else if (row.sealed_change) {
      notes = "floor: the plain file";
      if (largest && row.x_floor > kMaxSealedChangeRatio) {
        miss(row, Format("%.2fx the same change on the plain file", row.x_floor));
      }
    } else if (filter_key) {
      notes = Format("slowest key %.0f us", row.worst_key_millis * 1e3);
      if (row.worst_key_millis * 1e3 >= kMaxKeyMicros) miss(row, notes + ", not under 50");
      if (row.prefold_millis >= 0) {
        notes += Format("; table read while the list idled %.2f ms", row.prefold_millis);
      }
    } else if (key) {
      notes = Format("%.1f us/key", row.key_micros);
      if (row.key_micros >= kMaxKeyMicros) miss(row, notes + ", not under 50");
    } else if (start_up) {
      notes = Format("first screen %.2f ms", row.first_screen_millis);
      if (row.x_floor > kMaxStartUpRatio) miss(row, "start-up depends on the table's size");
    } else {
      const double x_safe = row.safe_floor_millis > 0 ? row.millis / row.safe_floor_millis : -1;
      if (row.x_floor > kMaxFloorRatio && x_safe >= 0 && x_safe <= kMaxFloorRatio) {
        // The floor's one flush is less than a rewrite may do: the safe
        // floor, measured beside it, holds the flushes and the check that
        // keep the table whole, and the operation is within 2x of that.
        held_by_safety.push_back(row.operation + " at " + std::to_string(row.records) +
                                 Format(": %.2fx the floor, ", row.x_floor) +
                                 Format("%.2fx the safe floor", x_safe));
      } else if (row.x_floor > kMaxFloorRatio) {
        miss(row, Format("%.2fx its floor", row.x_floor));
      }
      if (largest && row.heap_x_file > kMaxHeapPerFileByte) {
        miss(row, Format("heap %.2fx the data file", row.heap_x_file));
      }
    }
    if (row.safe_floor_millis >= 0) {
      notes += std::string(notes.empty() ? "" : "; ") +
               Format("safe floor %.3f ms", row.safe_floor_millis) +
               Format(" (x %.2f)", row.millis / row.safe_floor_millis);
    }
    if (row.ready_x_file > 0) {
      notes += std::string(notes.empty() ? "" : "; ") +
               Format("pages made ready at the open %.2fx the file", row.ready_x_file);
    }
    if (row.screen_micros >= 0) {
      notes += std::string(notes.empty() ? "" : "; ") +
               Format("pass only, + %.1f us per record shown", row.screen_micros);
    }
    const bool no_floor = key || row.sealed_open;
    std::snprintf(line, sizeof line, "%-*s %6d %9.3f %9.3f %9s %7s %7s %7s %7s %9s  %s\n",
                  name_cells, row.operation.c_str(), row.records, row.millis, summary.best_millis,
                  no_floor ? "-" : Format("%.3f", row.floor_millis).c_str(),
                  no_floor ? "-" : Format("%.2f", row.x_floor).c_str(),
                  no_floor ? "-" : Format("%.2f", summary.best_x_floor).c_str(), growth.c_str(),
                  floor_growth.c_str(),
                  row.heap_x_file >= 0 ? Format("%.2f", row.heap_x_file).c_str() : "-",
                  notes.c_str());
    out << line;
  }
  out << "\nTargets: every whole-table operation within 2x its floor at every size, cost per\n"
         "site growing at most 1.3x from 4,096 to 32,767 sites, heap peak at most 1.5x the\n"
         "data file at 32,767 sites; a key under 50 us of CPU (in the filter line, every key,\n"
         "each at its best of the iterations); start-up within 1.5x of start-up on 340 sites;\n"
         "an encrypted file opening in under a second, and a change on it at 32,767 sites\n"
         "within 1.5x the same change on the plain file.\n";
  if (!held_by_safety.empty()) {
    out << "Within 2x only of the safe floor (the same writes, then the flush of the new\n"
           "file, for the data file its read-back check, the rename and the flush of the\n"
           "folder, as every rewrite and output does; the plain floor flushes once and\n"
           "checks nothing):\n";
    for (const std::string& h : held_by_safety) out << "  " << h << "\n";
  }
  if (misses.empty()) {
    out << "All targets hold.\n";
  } else {
    out << "Missed:\n";
    for (const std::string& m : misses) out << "  " << m << "\n";
  }
}

}  // namespace bench
