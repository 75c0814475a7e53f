// Start-up is measured as the whole program on the headless back-end with an
// empty key script: it opens the data file, draws the desktop, the status
// line and the About box, finds no key and shuts down. Its floor is the same
// start-up on the smallest table, since it must not depend on the table's
// size. Keys are measured in CPU time over a long script of the same key.
#include "bench/screen_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "app/list_sites.h"
#include "app/start_up.h"
#include "bench/bench_files.h"
#include "bench/bench_session.h"
#include "bench/heap_counter.h"
#include "bench/long_layout_bench.h"
#include "bench/tables.h"
#include "toolkit/screen/keys.h"
#include "view/record_view.h"

namespace bench {

namespace {

constexpr int kSmallest = kSizes[0];
constexpr int kKeysPerRun = 4096;

// Lets the program own "its" back-end while the benchmark keeps the real one,
// and notes when the program first waits for a key: the first screen is
// complete then.
class WatchedBackend : public tk::Backend {
 public:
  WatchedBackend(tk::HeadlessBackend& real, double* first_wait)
      : real_(real), first_wait_(first_wait) {}
  void Present(const tk::Screen& screen) override { real_.Present(screen); }
  tk::InputEvent ReadInput() override {
    if (*first_wait_ == 0) *first_wait_ = WallSeconds();
    return real_.ReadInput();
  }
  uint32_t Ticks() override { return real_.Ticks(); }
  void SetCursor(int row, int col, bool visible) override { real_.SetCursor(row, col, visible); }
  void Restore() override { real_.Restore(); }

 private:
  tk::HeadlessBackend& real_;
  double* first_wait_;
};

struct StartUpResult {
  double seconds = 0;
  double first_screen_seconds = 0;
  int status = -1;
  bool showed_about = false;  // the About box over the desktop and status line
};

StartUpResult StartOnce(const TempFolder& folder, const std::string& data_file) {
  tk::HeadlessBackend backend;
  double first_wait = 0;
  app::StartOptions options;
  options.arguments = {data_file};
  options.program_path = folder.File("LINKVLT.EXE");
  options.make_backend = [&](std::unique_ptr<tk::Backend>* made) {
    *made = std::make_unique<WatchedBackend>(backend, &first_wait);
    return platform::Status();
  };
  StartUpResult result;
  const double start = WallSeconds();
  result.status = app::StartUp(options);
  result.seconds = WallSeconds() - start;
  result.first_screen_seconds = first_wait > 0 ? first_wait - start : 0;
  const std::string screen = backend.screen().ToString();
  result.showed_about = screen.find("About Linkvault") != std::string::npos &&
                        screen.find("F1 Help") != std::string::npos;
  return result;
}

void StartUpBenchmark(benchmark::State& state, int n) {
  TempFolder folder;
  const std::string table = folder.File("SITES.DAT");
  const std::string small = folder.File("SMALL.DAT");
  WriteWholeFile(table, TableOf(n).sorted_bytes);
  WriteWholeFile(small, TableOf(kSmallest).sorted_bytes);
  // Best of the runs, as for the whole-table operations.
  double op_seconds = 1e30, floor_seconds = 1e30, first_screen = 1e30;
  int64_t heap_peak = 0;
  int64_t runs = 0;
  state.counters["records"] = n;
  for (auto _ : state) {
    const HeapPeak heap;
    const StartUpResult run = StartOnce(folder, table);
    heap_peak = std::max(heap_peak, heap.Rise());
    state.SetIterationTime(run.seconds);
    if (run.status != 0 || !run.showed_about) {
      state.SkipWithError("start-up did not show the About box");
      break;
    }
    op_seconds = std::min(op_seconds, run.seconds);
    first_screen = std::min(first_screen, run.first_screen_seconds);
    floor_seconds = std::min(floor_seconds, StartOnce(folder, small).seconds);
    ++runs;
  }
  if (runs == 0) return;
  state.counters["op_ms"] = op_seconds * 1e3;
  state.counters["floor_ms"] = floor_seconds * 1e3;
  state.counters["x_floor"] = op_seconds / floor_seconds;
  state.counters["first_screen_ms"] = first_screen * 1e3;
  state.counters["heap_x_file"] =
      static_cast<double>(heap_peak) / (static_cast<double>(n) * sites::kRecordSize);
}

// Runs `keys` presses of one key on a fresh session, in CPU time; `start`
// opens the screen (untimed), `loop` waits for keys until the script ends,
// `moved_to` tells where the keys took the selection.
struct KeyCase {
  int key = 0;
  std::function<void(Session&)> start;
  std::function<void(Session&)> loop;
  std::function<int(Session&)> moved_to;
};

// `file` is the data file's bytes: the table of n sites in the DOS layout
// unless a row asks for another.
void KeyBenchmark(benchmark::State& state, int n, const KeyCase& c, const std::string& file) {
  TempFolder folder;
  const std::string table = folder.File("SITES.DAT");
  WriteWholeFile(table, file);
  const int keys = std::min(kKeysPerRun, n - 1);
  double cpu_seconds = 0;
  int64_t runs = 0;
  state.counters["records"] = n;
  for (auto _ : state) {
    auto session = std::make_unique<Session>(folder.path(), table);
    c.start(*session);
    for (int i = 0; i < keys; ++i) session->backend.PushKey(c.key);
    const double start = ThreadCpuSeconds();
    session->Run([&] { c.loop(*session); });
    const double seconds = ThreadCpuSeconds() - start;
    state.SetIterationTime(seconds);
    if (c.moved_to(*session) != 1 + keys) {
      state.SkipWithError("the keys did not move through the table one site each");
      break;
    }
    cpu_seconds += seconds;
    ++runs;
  }
  if (runs == 0) return;
  state.counters["cpu_us_per_key"] = cpu_seconds / static_cast<double>(runs * keys) * 1e6;
}

// The record number the view shows, shared between its loop and the check.
struct ViewPosition {
  int16_t n = 1;
};

KeyCase RecordViewNext() {
  auto position = std::make_shared<ViewPosition>();
  KeyCase c;
  c.key = 'n';
  c.start = [position](Session&) { position->n = 1; };
  c.loop = [position](Session& s) { view::ViewRecord(s.ui, s.sites, s.program.view, position->n); };
  c.moved_to = [position](Session&) { return static_cast<int>(position->n); };
  return c;
}

KeyCase SiteListDown() {
  KeyCase c;
  c.key = tk::kKeyDown;
  c.start = [](Session& s) {
    s.program.site_list.selection = 1;
    app::ListSites(s.program);
  };
  c.loop = [](Session& s) {
    for (;;) s.program.toolkit.WaitEvent();
  };
  c.moved_to = [](Session& s) { return static_cast<int>(s.program.site_list.selection); };
  return c;
}

}  // namespace

void RegisterScreenBenchmarks() {
  for (const int n : kSizes) {
    benchmark::RegisterBenchmark("StartUp", [n](benchmark::State& s) { StartUpBenchmark(s, n); })
        ->Arg(n)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.25);
  }
  for (const int n : kSizes) {
    benchmark::RegisterBenchmark(
        "RecordView/next_key",
        [n](benchmark::State& s) { KeyBenchmark(s, n, RecordViewNext(), TableOf(n).sorted_bytes); })
        ->Arg(n)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.25);
    benchmark::RegisterBenchmark(
        "SiteList/down_key",
        [n](benchmark::State& s) { KeyBenchmark(s, n, SiteListDown(), TableOf(n).sorted_bytes); })
        ->Arg(n)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.25);
  }
  // The list of a long-field file: UTF-8 lines laid out in cells, a
  // quarter of the names with CJK.
  for (const int n : kSizes) {
    benchmark::RegisterBenchmark(
        "SiteList/down_key_long",
        [n](benchmark::State& s) { KeyBenchmark(s, n, SiteListDown(), LongFileOf(n)); })
        ->Arg(n)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.25);
  }
}

}  // namespace bench
