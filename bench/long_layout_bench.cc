// Each iteration lays its file down afresh (untimed, flushed), runs the
// operation once (timed, wall clock), checks what it did (untimed) and then
// performs the operation's I/O floor (bench_files.h). The long table is the
// benchmarks' generated table turned into the layout, with today's
// credentials mixed in: a quarter of the names in CJK, a quarter of the
// comments with accented Latin, half the passwords 24 characters long.
#include "bench/long_layout_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory_resource>
#include <string>

#include "app/layout_commands.h"
#include "bench/bench_files.h"
#include "bench/heap_counter.h"
#include "bench/tables.h"
#include "platform/atomic_replace.h"
#include "platform/record_file.h"
#include "platform/site_memory.h"
#include "sites/long_layout/held_long_table.h"
#include "sites/long_layout/layout_conversion.h"
#include "sites/long_layout/long_table.h"
#include "sites/table_block.h"

namespace bench {

namespace {

std::span<const uint8_t> Span(const std::string& bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

sites::LongTable MakeLongTable(int n) {
  sites::LongTable table;
  if (!sites::DosTableToLong(Span(TableOf(n).sorted_bytes), 1, "bench", &table).ok()) return {};
  for (size_t i = 0; i < table.sites.size(); ++i) {
    sites::LongSite& site = table.sites[i];
    if (i % 4 == 0) site.Text(sites::Field::kSiteName) += " \xe6\xbc\xa2\xe5\xad\x97";  // 漢字
    if (i % 4 == 1)
      site.Text(sites::Field::kComment) +=
          " Gr\xc3\xb6\xc3\x9f"
          "e caf\xc3\xa9";
    if (i % 2 == 0) site.Text(sites::Field::kPassword) = "Zq8#tLw2!pVx9$mRk4&nYc7";
  }
  return table;
}

// The table of that file (the ids are drawn once).
sites::LongTable LongTableOf(int n) {
  sites::LongTable table;
  if (!sites::ParseLongTable(Span(LongFileOf(n)), "bench", &table).ok()) return {};
  return table;
}

// The whole file through the store the layout commands read with.
template <class Bytes>
bool ReadWhole(const std::string& path, Bytes* bytes) {
  platform::RecordFile file;
  if (!file.Open(path).ok()) return false;
  const uint64_t records = (file.Length() + sites::kRecordSize - 1) / sites::kRecordSize;
  bytes->resize(records * sites::kRecordSize);
  size_t real = 0;
  const std::span<char> dest(reinterpret_cast<char*>(bytes->data()), bytes->size());
  if (records > 0 && !file.ReadRecords(1, records, dest, &real).ok()) return false;
  bytes->resize(real);
  return real == file.Length();
}

struct LayoutCase {
  int records = 0;
  std::string input;                                        // the file laid down
  std::function<std::string(const std::string& path)> run;  // "" when it did its job
  IoFloor floor;                                            // reads filled in by the loop
};

void MeasureLayout(benchmark::State& state, const LayoutCase& c) {
  TempFolder folder;
  const std::string path = folder.File("SITES.DAT");
  const std::string scratch = folder.File("SCRATCH.BIN");
  double op_seconds = 1e30;
  double floor_seconds = 1e30;
  double safe_floor_seconds = 1e30;
  int64_t heap_peak = 0;
  state.counters["records"] = c.records;
  IoFloor floor = c.floor;
  floor.reads = {path};
  for (auto _ : state) {
    GiveBackFreedMemory();
    WriteWholeFile(path, c.input);
    const HeapPeak heap;
    const double start = WallSeconds();
    const std::string fault = c.run(path);
    const double seconds = WallSeconds() - start;
    heap_peak = std::max(heap_peak, heap.Rise());
    state.SetIterationTime(seconds);
    if (!fault.empty()) {
      state.SkipWithError(fault.c_str());
      return;
    }
    op_seconds = std::min(op_seconds, seconds);
    WriteWholeFile(path, c.input);
    floor_seconds = std::min(floor_seconds, MeasureFloor(floor, scratch));
    if (floor.flush) {
      safe_floor_seconds = std::min(safe_floor_seconds, MeasureSafeFloor(floor, scratch));
    }
  }
  if (safe_floor_seconds < 1e30) state.counters["safe_floor_ms"] = safe_floor_seconds * 1e3;
  state.counters["op_ms"] = op_seconds * 1e3;
  state.counters["floor_ms"] = floor_seconds * 1e3;
  state.counters["x_floor"] = op_seconds / floor_seconds;
  state.counters["heap_x_file"] =
      static_cast<double>(heap_peak) / static_cast<double>(std::max<size_t>(c.input.size(), 1));
}

LayoutCase DosRead(int n) {
  const std::string& records = TableOf(n).sorted_bytes;
  return {n,
          records,
          [&records](const std::string& path) {
            std::string bytes;
            return ReadWhole(path, &bytes) && bytes == records ? ""
                                                               : "the records did not read back";
          },
          {}};
}

LayoutCase LongRead(int n) {
  return {n,
          LongFileOf(n),
          [n](const std::string& path) {
            // As the program opens it: the bytes read are kept as the table,
            // in the site memory of a plain file.
            platform::SiteMemory memory;
            sites::HeldLongTable::Bytes bytes(&memory);
            bytes.reserve(sites::HeldLongTable::RoomFor(LongFileOf(n).size()));
            if (!ReadWhole(path, &bytes)) return "the file did not read";
            sites::HeldLongTable table(&memory);
            const size_t length = bytes.size();
            if (!table.Take(std::move(bytes), length, "bench").ok()) return "refused";
            return table.size() == static_cast<size_t>(n) ? "" : "sites were lost";
          },
          {}};
}

// The table in memory (the file's bytes, as the program holds it) with its
// middle site's password changed in place, written as a whole new file
// through the work file.
LayoutCase LongWrite(int n) {
  const std::string& file = LongFileOf(n);
  auto table = std::make_shared<sites::HeldLongTable>(std::pmr::new_delete_resource());
  table->Assign(LongTableOf(n));
  const size_t middle = static_cast<size_t>(n) / 2;
  auto edited = std::make_shared<sites::LongSite>(sites::LongSiteFromView(table->Site(middle)));
  edited->Text(sites::Field::kPassword) = "Edited-In-Place-9!";
  sites::LongTable expected_table = LongTableOf(n);
  expected_table.sites[middle] = *edited;
  auto expected = std::make_shared<std::string>();
  sites::SerializeLongTable(expected_table, expected.get());
  return {n,
          file,
          [table, edited, expected, middle](const std::string& path) {
            sites::HeldLongTable::Bytes previous(std::pmr::new_delete_resource());
            table->ReplaceSite(middle, *edited, &previous);
            const std::span<const uint8_t> bytes = table->bytes();
            const platform::Status s = platform::ReplaceFile(
                path,
                [bytes](platform::OutputSink& sink) { return sites::WriteBlock(sink, bytes); },
                bytes.size());
            std::string back;
            const bool same = s.ok() && ReadWhole(path, &back) && back == *expected;
            table->ReplaceSiteBytes(middle, previous);  // the next iteration's table as before
            if (!s.ok()) return "the file was not replaced";
            return same ? "" : "the file is not the table";
          },
          {{}, file.size(), true, true, file.size()}};
}

LayoutCase Turn(int n, app::LayoutTarget target) {
  const std::string& input =
      target == app::LayoutTarget::kLong ? TableOf(n).sorted_bytes : LongFileOf(n);
  // The DOS turn of a table with long fields cuts them; the long file of the
  // plain table is the one it writes.
  const uint64_t written =
      target == app::LayoutTarget::kLong ? LongFileOf(n).size() : TableOf(n).sorted_bytes.size();
  return {n,
          input,
          [target](const std::string& path) {
            app::LayoutCommandIo io;
            io.cut = true;
            return app::RunLayoutCommand(target, path, io) == 0 ? "" : "the turn failed";
          },
          {{}, written, true, true, input.size()}};
}

void Register(const char* name, const std::function<LayoutCase(int)>& make) {
  for (const int n : kSizes) {
    benchmark::RegisterBenchmark(
        name, [make, n](benchmark::State& state) { MeasureLayout(state, make(n)); })
        ->Arg(n)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(n < kSizes[2] ? 40 : 15);
  }
}

}  // namespace

const std::string& LongFileOf(int n) {
  static std::string files[3];
  const size_t slot =
      static_cast<size_t>(std::find(std::begin(kSizes), std::end(kSizes), n) - std::begin(kSizes));
  if (files[slot].empty()) sites::SerializeLongTable(MakeLongTable(n), &files[slot]);
  return files[slot];
}

void RegisterLongLayoutBenchmarks() {
  Register("DosLayout/read", DosRead);
  Register("LongLayout/read", LongRead);
  Register("LongLayout/write", LongWrite);
  Register("LongLayout/turn_long", [](int n) { return Turn(n, app::LayoutTarget::kLong); });
  Register("LongLayout/turn_dos", [](int n) { return Turn(n, app::LayoutTarget::kDos); });
}

}  // namespace bench
