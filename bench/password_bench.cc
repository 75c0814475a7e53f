#include "bench/password_bench.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "bench/bench_session.h"
#include "bench/site_generator.h"
#include "listing/password_report.h"
#include "platform/cp437.h"
#include "platform/pwned_passwords.h"
#include "toolkit/screen/keys.h"
#include "view/generator_form.h"

namespace bench {

namespace {

constexpr int kSites = 32767;
constexpr int kBreachedEvery = 10;
using Clock = std::chrono::steady_clock;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The hashes of every tenth site's password, sorted: the lines the file
// holds besides its filler.
std::vector<std::string> BreachedHashes(const std::vector<sites::SiteRecord>& records) {
  platform::PasswordHasher hasher;
  std::vector<std::string> hashes;
  for (size_t i = 0; i < records.size(); i += kBreachedEvery) {
    const std::string password =
        platform::Cp437ToUtf8(records[i].TrimmedField(sites::Field::kPassword));
    if (password.empty()) continue;
    std::string hex(platform::kSha1HexLength, '0');
    hasher.HexDigest(password, reinterpret_cast<uint8_t*>(hex.data()));
    hashes.push_back(hex);
  }
  std::sort(hashes.begin(), hashes.end());
  hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
  return hashes;
}

// `lines` filler hashes spread evenly over the 160-bit space (the first 64
// bits step, the rest zero) merged with the breached ones, written with
// large writes: a few seconds for 100 million lines.
void WriteHashFile(const std::string& path, uint64_t lines,
                   const std::vector<std::string>& breached) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  static constexpr char kHex[] = "0123456789ABCDEF";
  const uint64_t step = UINT64_MAX / (lines + 1);
  std::string out;
  out.reserve(size_t{8} << 20);
  size_t next = 0;
  const auto flush = [&] {
    if (::write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size())) std::abort();
    out.clear();
  };
  char line[64];
  for (uint64_t i = 1; i <= lines; ++i) {
    uint64_t v = step * i;
    for (int k = 15; k >= 0; --k, v >>= 4) line[k] = kHex[v & 15];
    std::memset(line + 16, '0', 24);
    std::memcpy(line + 40, ":42\r\n", 5);
    const std::string_view filler(line, 45);
    while (next < breached.size() && breached[next] < filler.substr(0, 40)) {
      out += breached[next++];
      out += ":7\r\n";
    }
    out.append(filler);
    if (out.size() >= (size_t{8} << 20) - 64) flush();
  }
  while (next < breached.size()) {
    out += breached[next++];
    out += ":7\r\n";
  }
  flush();
  ::close(fd);
}

// A hash no file of these holds: its last digits are never all zero.
std::string FreeHash(int i) {
  char hex[41];
  std::snprintf(hex, sizeof hex, "%08X%032X", static_cast<unsigned>(i) * 2654435761u, i + 1);
  return hex;
}

// One table and its hash files for the whole run.
struct Fixture {
  TempFolder folder;
  std::string data_file;
  std::vector<std::string> breached;
  std::map<uint64_t, std::string> hash_files;

  Fixture() : data_file(folder.File("SITES.DAT")) {
    const GeneratedTable table = GenerateSites(kSites);
    WriteWholeFile(data_file, TableBytes(table.records));
    breached = BreachedHashes(table.records);
  }
  const std::string& HashFile(uint64_t lines) {
    auto it = hash_files.find(lines);
    if (it == hash_files.end()) {
      for (auto& [size, path] : hash_files) RemoveFile(path);  // one big file at a time
      hash_files.clear();
      const std::string path = folder.File("pwned-" + std::to_string(lines) + ".txt");
      WriteHashFile(path, lines, breached);
      it = hash_files.emplace(lines, path).first;
    }
    return it->second;
  }
};

Fixture& SharedFixture() {
  static Fixture fixture;
  return fixture;
}

// The peer's way: every line of the file read and looked up in the sorted
// hashes of the table's passwords.
uint64_t StreamWholeFile(const std::string& path, const std::vector<std::string>& wanted) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) std::abort();
  std::vector<char> buffer(size_t{1} << 20);
  std::string carry;
  uint64_t found = 0;
  size_t next = 0;
  const auto take = [&](std::string_view line) {
    const std::string_view hash = line.substr(0, 40);
    while (next < wanted.size() && std::string_view(wanted[next]) < hash) ++next;
    if (next < wanted.size() && std::string_view(wanted[next]) == hash) ++found;
  };
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got <= 0) break;
    std::string_view chunk(buffer.data(), static_cast<size_t>(got));
    if (!carry.empty()) {
      const size_t end = chunk.find('\n');
      carry.append(chunk.substr(0, end + 1));
      take(carry);
      carry.clear();
      chunk.remove_prefix(end + 1);
    }
    for (size_t end; (end = chunk.find('\n')) != std::string_view::npos;) {
      take(chunk.substr(0, end));
      chunk.remove_prefix(end + 1);
    }
    carry.assign(chunk);
  }
  ::close(fd);
  return found;
}

void ReportBenchmark(benchmark::State& state, uint64_t lines) {
  Fixture& f = SharedFixture();
  const std::string& hashes = f.HashFile(lines);
  Session session(f.folder.path(), f.data_file);
  // Warm: the file's probed pages in the cache, as on a second run.
  (void)listing::MakePasswordReport(session.sites, hashes);
  double best = 1e300;
  double best_floor = 1e300;
  int breached = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const listing::PasswordReport report = listing::MakePasswordReport(session.sites, hashes);
    const double ms = Millis(Clock::now() - start);
    state.SetIterationTime(ms / 1000);
    best = std::min(best, ms);
    breached = report.breached;
    if (!report.breach_note.empty() || report.breached < static_cast<int>(f.breached.size())) {
      state.SkipWithError(("report missed breaches: " + report.breach_note).c_str());
      return;
    }
  }
  // The floor: once per run, since it reads the whole file.
  const auto start = Clock::now();
  const uint64_t streamed = StreamWholeFile(hashes, f.breached);
  best_floor = Millis(Clock::now() - start);
  if (streamed != f.breached.size()) state.SkipWithError("the stream missed breaches");
  state.counters["records"] = kSites;
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["op_ms"] = best;
  state.counters["floor_ms"] = best_floor;
  state.counters["x_floor"] = best / best_floor;
  state.counters["breached"] = breached;
}

// The lookups alone, one per site (the breached ones and the rest), in a
// file opened afresh: what grows with the file's size.
void LookupBenchmark(benchmark::State& state, uint64_t lines) {
  Fixture& f = SharedFixture();
  const std::string& hashes = f.HashFile(lines);
  std::vector<std::string> wanted = f.breached;
  for (int i = 0; static_cast<int>(wanted.size()) < kSites; ++i) {
    wanted.push_back(FreeHash(i));
  }
  double best = 1e300;
  for (auto _ : state) {
    platform::PwnedPasswordsFile file;
    const auto start = Clock::now();
    if (!file.Open(hashes)) state.SkipWithError(file.error().c_str());
    uint64_t found = 0;
    for (const std::string& hash : wanted) found += file.Count(hash).value_or(0) > 0;
    const double ms = Millis(Clock::now() - start);
    state.SetIterationTime(ms / 1000);
    best = std::min(best, ms);
    if (found != f.breached.size()) state.SkipWithError("lookups missed breaches");
  }
  state.counters["records"] = kSites;
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["op_ms"] = best;
}

// F3 pressed again and again in the generator form: a new candidate, its
// strength and the form drawn, per key.
void GeneratorKeyBenchmark(benchmark::State& state) {
  Fixture& f = SharedFixture();
  constexpr int kKeys = 2000;
  double best_us = 1e300;
  for (auto _ : state) {
    Session session(f.folder.path(), f.data_file);
    sites::GeneratorOptions options;
    for (int i = 0; i < kKeys; ++i) session.backend.PushKey(tk::kKeyF3);
    const auto start = Clock::now();
    session.Run([&] {
      (void)view::RunGeneratorForm(session.ui, session.sites.settings_files, options, 15);
    });
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    state.SetIterationTime(us / 1e6);
    best_us = std::min(best_us, us / kKeys);
  }
  state.counters["cpu_us_per_key"] = best_us;
}

}  // namespace

void RegisterPasswordBenchmarks() {
  // Size by size, so that each hash file is made once.
  for (const uint64_t lines : {uint64_t{1'000'000}, uint64_t{10'000'000}, uint64_t{100'000'000}}) {
    benchmark::RegisterBenchmark("PasswordReport/pwned_lines",
                                 [lines](benchmark::State& s) { ReportBenchmark(s, lines); })
        ->Arg(static_cast<int64_t>(lines))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("PwnedLookups/pwned_lines",
                                 [lines](benchmark::State& s) { LookupBenchmark(s, lines); })
        ->Arg(static_cast<int64_t>(lines))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
  }
  benchmark::RegisterBenchmark("Generator/new_key", GeneratorKeyBenchmark)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
}

}  // namespace bench
