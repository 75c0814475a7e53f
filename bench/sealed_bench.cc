// Opening: SealedFile::Open and Unseal under SealPolicy::Shipped, as the
// program opens a file; its target is well under a second. Changes: an edit
// saved from the site entry form and the deletion of one site, each run on
// the plain table and on the same table encrypted, side by side in every
// iteration; the plain run is the row's floor and the target is 1.5x. The
// key is derived once per open, so the change benchmarks open their files
// with the least key settings, untimed.
#include "bench/sealed_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "bench/bench_session.h"
#include "bench/tables.h"
#include "platform/sealed_file.h"
#include "platform/secure_memory.h"
#include "sites/data_file.h"
#include "toolkit/screen/keys.h"
#include "view/delete_sites.h"
#include "view/entry_form.h"

namespace bench {

namespace {

constexpr char kPassphrase[] = "a passphrase for the benchmarks";

platform::SecureBytes Passphrase() {
  platform::SecureBytes secret(sizeof kPassphrase - 1);
  std::memcpy(secret.data(), kPassphrase, secret.size());
  return secret;
}

std::string SealedImage(const std::string& records, const platform::SealPolicy& policy) {
  std::vector<uint8_t> image;
  const auto* start = reinterpret_cast<const uint8_t*>(records.data());
  if (!platform::SealNewFile({start, records.size()}, Passphrase(), policy, &image).ok()) return {};
  return std::string(image.begin(), image.end());
}

std::unique_ptr<platform::SealedFile> OpenSealed(const std::string& path,
                                                 const platform::SealPolicy& policy) {
  auto file = std::make_unique<platform::SealedFile>(policy);
  if (!file->Open(path).ok() || !file->Unseal(Passphrase()).ok()) return nullptr;
  return file;
}

void MeasureOpen(benchmark::State& state, int n) {
  const platform::SealPolicy policy = platform::SealPolicy::Shipped();
  TempFolder folder;
  const std::string path = folder.File("SITES.DAT");
  WriteWholeFile(path, SealedImage(TableOf(n).sorted_bytes, policy));
  double best = 1e30;
  state.counters["records"] = n;
  for (auto _ : state) {
    const double start = WallSeconds();
    std::unique_ptr<platform::SealedFile> file = OpenSealed(path, policy);
    const double seconds = WallSeconds() - start;
    state.SetIterationTime(seconds);
    if (!file || file->Length() != static_cast<uint64_t>(n) * sites::kRecordSize) {
      state.SkipWithError("the encrypted file did not open on its table");
      return;
    }
    best = std::min(best, seconds);
  }
  state.counters["op_ms"] = best * 1e3;
  state.counters["sealed_open"] = 1;
}

// One change on a session; "" when it did its job.
struct Change {
  std::function<void(Session&)> run;
  std::function<std::string(Session&)> check;
};

Change Edit(int n) {
  const int record = n / 2 + 1;
  return {[record](Session& s) {
            s.backend.PushText("edited site");
            s.backend.PushKey(tk::kKeyEnter);
            view::RunEntryForm(s.ui, s.sites, view::EntryRequest::Edit(record));
          },
          [record](Session& s) {
            sites::ReadRecord(s.sites, record);
            return s.sites.record_buffer.TrimmedField(sites::Field::kSiteName) == "edited site"
                       ? std::string()
                       : std::string("the edit was not saved");
          }};
}

Change DeleteOne(int n) {
  return {[n](Session& s) { view::DeleteRecords(s.ui, s.sites, n / 2 + 1); },
          [n](Session& s) {
            return s.sites.record_count == n - 1 ? std::string()
                                                 : std::string("no site was deleted");
          }};
}

// Runs the change on a fresh session; seconds, or a negative number with
// *fault set.
double RunChange(const Change& change, std::unique_ptr<Session> session, std::string* fault) {
  const double start = WallSeconds();
  const bool returned = session->Run([&] { change.run(*session); });
  const double seconds = WallSeconds() - start;
  if (!returned || !session->KeysUsed()) {
    *fault = "the change did not use exactly its keys";
  } else {
    *fault = change.check(*session);
  }
  return fault->empty() ? seconds : -1;
}

void MeasureChange(benchmark::State& state, int n, const Change& change) {
  const platform::SealPolicy policy = platform::SealPolicy::Quick();
  TempFolder folder;
  const std::string plain_path = folder.File("PLAIN.DAT");
  const std::string sealed_path = folder.File("SEALED.DAT");
  const std::string& records = TableOf(n).sorted_bytes;
  const std::string sealed_bytes = SealedImage(records, policy);
  double plain_best = 1e30;
  double sealed_best = 1e30;
  state.counters["records"] = n;
  for (auto _ : state) {
    std::string fault;
    WriteWholeFile(plain_path, records);
    const double plain =
        RunChange(change, std::make_unique<Session>(folder.path(), plain_path), &fault);
    WriteWholeFile(sealed_path, sealed_bytes);
    std::unique_ptr<platform::SealedFile> file = OpenSealed(sealed_path, policy);
    if (fault.empty() && !file) fault = "the encrypted file did not open";
    const double sealed =
        fault.empty()
            ? RunChange(change, std::make_unique<Session>(folder.path(), std::move(file)), &fault)
            : -1;
    if (!fault.empty()) {
      state.SkipWithError(fault.c_str());
      return;
    }
    state.SetIterationTime(sealed);
    plain_best = std::min(plain_best, plain);
    sealed_best = std::min(sealed_best, sealed);
  }
  state.counters["op_ms"] = sealed_best * 1e3;
  state.counters["floor_ms"] = plain_best * 1e3;
  state.counters["x_floor"] = sealed_best / plain_best;
  state.counters["sealed_change"] = 1;
}

}  // namespace

void RegisterSealedBenchmarks() {
  for (const int n : {340, 32767}) {
    benchmark::RegisterBenchmark("SealedOpen", [n](benchmark::State& s) { MeasureOpen(s, n); })
        ->Arg(n)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
  }
  const struct {
    const char* name;
    Change (*make)(int n);
  } changes[] = {{"SealedChange/edit", Edit}, {"SealedChange/delete_one", DeleteOne}};
  for (const auto& change : changes) {
    for (const int n : {4096, 32767}) {
      benchmark::RegisterBenchmark(
          change.name,
          [n, make = change.make](benchmark::State& s) { MeasureChange(s, n, make(n)); })
          ->Arg(n)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.5);
    }
  }
}

}  // namespace bench
