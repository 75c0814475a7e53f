// The filter line of the open site list, driven by keys on the headless
// back-end: the list open for two ticks without a key, as a person looks at
// it before typing (the list reads the table for its filter in such a
// pause, timed apart as prefold_ms), then `/`, then words typed and taken
// back with Backspace: a text in most sites, one in a site in a hundred, one
// in none. Each key is timed on its own, in CPU time, from the moment the
// program reads it to the moment it waits for the next, so the figure
// covers the filtering, the list lines and the screen; a key's time is its
// best over the iterations, which all type the same keys. No key waits for
// an idle tick here, so what a key leaves for the ticks after it is never
// done between keys. The target is under 50 us for every key, the first
// included, at 32,767 sites.
#include "bench/filter_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/list_sites.h"
#include "bench/bench_files.h"
#include "bench/bench_session.h"
#include "bench/long_layout_bench.h"
#include "bench/site_generator.h"
#include "bench/tables.h"
#include "platform/unicode_text.h"
#include "toolkit/screen/keys.h"
#include "toolkit/screen/terminal_keys.h"

namespace bench {

namespace {

constexpr int kRounds = 20;

// The words of one round, as the keys that type them; each is typed key by
// key and then taken back. A long-field file's round adds a word with
// accented letters, typed as characters, found in a quarter of its
// comments.
std::vector<std::vector<int>> Words(bool long_file) {
  std::vector<std::string> words = {"www.", kRareToken, kAbsentText, "e"};
  if (long_file) words.push_back("GR\xc3\x96SSE CAF\xc3\x89");
  std::vector<std::vector<int>> keys;
  for (const std::string& word : words) {
    keys.emplace_back();
    for (const char32_t ch : platform::DecodeUtf8(word))
      keys.back().push_back(tk::KeyForTypedChar(ch));
  }
  return keys;
}

int KeysPerRound(bool long_file) {
  int keys = 0;
  for (const std::vector<int>& word : Words(long_file)) keys += 2 * static_cast<int>(word.size());
  return keys;
}

// Pushes `key` with a stamp before it; the stamps fall between two keys.
void PushTimedKey(Session& s, std::vector<double>& stamps, int key) {
  s.backend.PushAction([&stamps] { stamps.push_back(ThreadCpuSeconds()); });
  s.backend.PushKey(key);
}

void FilterKeyBenchmark(benchmark::State& state, int n, bool long_file) {
  TempFolder folder;
  const std::string table = folder.File("SITES.DAT");
  WriteWholeFile(table, long_file ? LongFileOf(n) : TableOf(n).sorted_bytes);
  const int keys = 1 + kRounds * KeysPerRound(long_file);
  double cpu_seconds = 0;
  // Each key's best time over the iterations: the same keys run in every
  // iteration, and other work on the machine only ever adds time.
  std::vector<double> best_of_key(static_cast<size_t>(keys), 1e9);
  double prefold = 0;
  int64_t runs = 0;
  state.counters["records"] = n;
  for (auto _ : state) {
    auto session = std::make_unique<Session>(folder.path(), table);
    Session& s = *session;
    std::vector<double> stamps;
    stamps.reserve(static_cast<size_t>(keys) + 1);
    s.program.site_list.selection = 1;
    double pause_start = 0;
    double pause_end = 0;
    s.backend.PushAction([&pause_start] { pause_start = ThreadCpuSeconds(); });
    s.backend.PushPause(2);
    s.backend.PushAction([&pause_end] { pause_end = ThreadCpuSeconds(); });
    PushTimedKey(s, stamps, '/');
    for (int round = 0; round < kRounds; ++round) {
      for (const std::vector<int>& word : Words(long_file)) {
        for (const int key : word) PushTimedKey(s, stamps, key);
        for (size_t i = 0; i < word.size(); ++i) PushTimedKey(s, stamps, tk::kKeyBackspace);
      }
    }
    // The last stamp ends the last key.
    s.backend.PushAction([&stamps] { stamps.push_back(ThreadCpuSeconds()); });
    s.Run([&s] {
      app::ListSites(s.program);
      for (;;) s.program.toolkit.WaitEvent();
    });
    if (stamps.size() != static_cast<size_t>(keys) + 1 ||
        s.program.site_list.filtered.filter.total() != n ||
        !s.program.site_list.filtered.filter.text().empty()) {
      state.SkipWithError("the keys did not reach the filter line, or it did not take them");
      break;
    }
    const double seconds = stamps.back() - stamps.front();
    state.SetIterationTime(seconds);
    cpu_seconds += seconds;
    for (size_t i = 1; i < stamps.size(); ++i)
      best_of_key[i - 1] = std::min(best_of_key[i - 1], stamps[i] - stamps[i - 1]);
    prefold = std::max(prefold, pause_end - pause_start);
    ++runs;
  }
  if (runs == 0) return;
  const double worst_key = *std::max_element(best_of_key.begin(), best_of_key.end());
  const double first_key = best_of_key.front();
  state.counters["keys"] = keys;
  state.counters["mean_us_per_key"] = cpu_seconds / static_cast<double>(runs * keys) * 1e6;
  state.counters["worst_key_ms"] = worst_key * 1e3;
  state.counters["first_key_ms"] = first_key * 1e3;
  state.counters["prefold_ms"] = prefold * 1e3;
}

}  // namespace

void RegisterFilterBenchmarks() {
  for (const int n : kSizes) {
    benchmark::RegisterBenchmark("SiteList/filter_key",
                                 [n](benchmark::State& s) { FilterKeyBenchmark(s, n, false); })
        ->Arg(n)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.25);
  }
  for (const int n : kSizes) {
    benchmark::RegisterBenchmark("SiteList/filter_key_long",
                                 [n](benchmark::State& s) { FilterKeyBenchmark(s, n, true); })
        ->Arg(n)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.25);
  }
}

}  // namespace bench
