// The console report followed by the ratio table: each operation's time at
// each size beside its floor, the ratio, how the cost per site (and the
// floor's) grows from 4,096 to 32,767 sites, and the heap peak against the
// data file's size; then which targets hold. With several repetitions
// (--benchmark_repetitions) each figure is the median of the repetitions,
// the best one beside it, and the targets are judged on the medians.
#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace bench {

// Targets.
inline constexpr double kMaxFloorRatio = 2.0;          // whole-table operations, every size
inline constexpr double kMaxGrowth = 1.3;              // cost per site, 32,767 vs 4,096
inline constexpr double kMaxHeapPerFileByte = 1.5;     // peak heap / data file, 32,767 sites
inline constexpr double kMaxKeyMicros = 50.0;          // CPU per key
inline constexpr double kMaxStartUpRatio = 1.5;        // start-up vs the smallest table
inline constexpr double kMaxSealedChangeRatio = 1.5;   // a change, encrypted vs plain
inline constexpr double kMaxSealedOpenMillis = 1000;   // opening, the key derivation included
inline constexpr double kMaxScriptCommandMillis = 10;  // a command for scripts, spawn to exit

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  struct Row {
    std::string operation;
    int records = 0;
    double millis = 0;
    double floor_millis = 0;
    double x_floor = 0;
    double heap_x_file = 0;
    double ready_x_file = -1;         // pages made ready at the open, not heap
    double key_micros = -1;           // key benchmarks only
    double worst_key_millis = -1;     // the filter line only
    double prefold_millis = -1;       // the filter line: the table read in the pause
    double first_screen_millis = -1;  // start-up only
    double safe_floor_millis = -1;    // rewrites that flush only
    double screen_micros = -1;        // operations with screens taken off
    bool sealed_change = false;       // the floor is the same change on the plain file
    bool sealed_open = false;
    bool script_command = false;  // the floor is a process that does nothing
    bool sealed_script = false;   // ... and the key derivation
    std::string error;
  };
  // The median of each figure over the repetitions of one operation and
  // size, with the least time and ratio of any of them.
  struct Summary {
    Row median;
    double best_millis = 0;
    double best_x_floor = 0;
    int repetitions = 0;
  };
  static Summary Summarize(const std::vector<Row>& repetitions);
  const Summary* Find(const std::string& operation, int records) const;
  void PrintTable(std::ostream& out) const;

  std::vector<Row> rows_;           // every repetition, in the order run
  std::vector<Summary> summaries_;  // one per operation and size, in that order
};

}  // namespace bench
