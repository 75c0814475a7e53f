#include "bench/command_line_bench.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "bench/site_generator.h"
#include "bench/tables.h"
#include "platform/sealed_file.h"
#include "platform/sealed_format.h"
#include "platform/secure_memory.h"
#include "sites/long_layout/layout_conversion.h"
#include "sites/long_layout/long_table.h"

extern char** environ;

namespace bench {

namespace {

// Runs argv with its output to /dev/null (and `fd3`, when given, open on
// descriptor 3); the exit status, or -1.
int Spawn(const std::vector<std::string>& argv, const std::string& fd3 = "") {
  std::vector<char*> args;
  std::vector<std::string> copy = argv;
  for (std::string& a : copy) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (!fd3.empty()) posix_spawn_file_actions_addopen(&actions, 3, fd3.c_str(), O_RDONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A name that only one site of the table has, from its middle.
std::string UniqueName(const Table& table) {
  std::map<std::string, int> counts;
  for (const sites::SiteRecord& r : table.sorted) {
    ++counts[std::string(sites::TrimTrailingSpaces(r.FieldView(sites::Field::kSiteName)))];
  }
  for (size_t i = table.sorted.size() / 2; i < table.sorted.size(); ++i) {
    const std::string name(
        sites::TrimTrailingSpaces(table.sorted[i].FieldView(sites::Field::kSiteName)));
    if (counts[name] == 1 && !name.empty() &&
        name.find_first_not_of("0123456789") != std::string::npos) {
      return name;
    }
  }
  return "";
}

std::string FileOf(int n, bool long_layout) {
  const std::string& records = TableOf(n).sorted_bytes;
  if (!long_layout) return records;
  sites::LongTable table;
  const auto span =
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(records.data()), records.size());
  if (!sites::DosTableToLong(span, 1, "bench", &table).ok()) return "";
  std::string bytes;
  sites::SerializeLongTable(table, &bytes);
  return bytes;
}

void MeasureCommand(benchmark::State& state, int n, bool long_layout, bool find) {
  TempFolder folder;
  const std::string path = folder.File("SITES.DAT");
  WriteWholeFile(path, FileOf(n, long_layout));
  const std::string name = UniqueName(TableOf(n));
  const std::vector<std::string> argv =
      find ? std::vector<std::string>{LV_EXE, "--find", kRareToken, path}
           : std::vector<std::string>{LV_EXE, "--show", name, path};
  double op_seconds = 1e30;
  double floor_seconds = 1e30;
  state.counters["records"] = n;
  for (auto _ : state) {
    const double start = WallSeconds();
    const int status = Spawn(argv);
    const double seconds = WallSeconds() - start;
    state.SetIterationTime(seconds);
    if (status != 0) {
      state.SkipWithError(("the command exited with " + std::to_string(status)).c_str());
      return;
    }
    op_seconds = std::min(op_seconds, seconds);
    const double floor_start = WallSeconds();
    Spawn({"/bin/true"});
    floor_seconds = std::min(floor_seconds, WallSeconds() - floor_start);
  }
  state.counters["op_ms"] = op_seconds * 1e3;
  state.counters["floor_ms"] = floor_seconds * 1e3;
  state.counters["x_floor"] = op_seconds / floor_seconds;
  state.counters["script_command"] = 1;
}

// The same --show on the table sealed with the program's key settings, the
// passphrase on descriptor 3. Its floor is the key derivation alone (in this
// process) and a process that does nothing: the target is the derivation
// plus 10 ms.
void MeasureSealedShow(benchmark::State& state, int n) {
  TempFolder folder;
  const std::string path = folder.File("SITES.DAT");
  const std::string pass = folder.File("PASS");
  constexpr char kPassphrase[] = "a passphrase for the benchmarks";
  platform::SecureBytes passphrase(sizeof kPassphrase - 1);
  std::memcpy(passphrase.data(), kPassphrase, passphrase.size());
  const std::string& records = TableOf(n).sorted_bytes;
  std::vector<uint8_t> image;
  const platform::SealPolicy policy = platform::SealPolicy::Shipped();
  if (!platform::SealNewFile({reinterpret_cast<const uint8_t*>(records.data()), records.size()},
                             passphrase, policy, &image)
           .ok()) {
    state.SkipWithError("the table could not be sealed");
    return;
  }
  WriteWholeFile(path, std::string(image.begin(), image.end()));
  WriteWholeFile(pass, std::string(kPassphrase) + "\n");
  const std::vector<std::string> argv = {
      LV_EXE, "--show", UniqueName(TableOf(n)), "--passphrase-fd", "3", path};
  double op_seconds = 1e30;
  double floor_seconds = 1e30;
  state.counters["records"] = n;
  for (auto _ : state) {
    const double start = WallSeconds();
    const int status = Spawn(argv, pass);
    const double seconds = WallSeconds() - start;
    state.SetIterationTime(seconds);
    if (status != 0) {
      state.SkipWithError(("the command exited with " + std::to_string(status)).c_str());
      return;
    }
    op_seconds = std::min(op_seconds, seconds);
    const double floor_start = WallSeconds();
    platform::SecureBytes key;
    if (!platform::DeriveSealKey(passphrase, platform::NewSealHeader(policy), &key).ok()) {
      state.SkipWithError("no key");
      return;
    }
    Spawn({"/bin/true"});
    floor_seconds = std::min(floor_seconds, WallSeconds() - floor_start);
  }
  state.counters["op_ms"] = op_seconds * 1e3;
  state.counters["floor_ms"] = floor_seconds * 1e3;
  state.counters["x_floor"] = op_seconds / floor_seconds;
  state.counters["script_command"] = 1;
  state.counters["sealed_script"] = 1;
}

}  // namespace

void RegisterCommandLineBenchmarks() {
  for (const int n : {340, 32767}) {
    benchmark::RegisterBenchmark("CommandLine/show_sealed",
                                 [n](benchmark::State& state) { MeasureSealedShow(state, n); })
        ->Arg(n)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
  }
  struct Case {
    const char* name;
    bool long_layout;
    bool find;
  };
  for (const Case& c :
       {Case{"CommandLine/show", false, false}, Case{"CommandLine/find", false, true},
        Case{"CommandLine/show_long", true, false}, Case{"CommandLine/find_long", true, true}}) {
    for (const int n : kSizes) {
      benchmark::RegisterBenchmark(
          c.name,
          [c, n](benchmark::State& state) { MeasureCommand(state, n, c.long_layout, c.find); })
          ->Arg(n)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->Iterations(30);
    }
  }
}

}  // namespace bench
