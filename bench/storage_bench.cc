// The storage's whole-table operations on the site state alone: sorting,
// export, import (append and replace), deletion (one site and half the
// table) and the backup copy.
#include "bench/storage_bench.h"

#include <memory>
#include <string>
#include <vector>

#include "bench/site_generator.h"
#include "bench/store_session.h"
#include "bench/whole_table_checks.h"
#include "platform/text_files.h"
#include "sites/backup.h"
#include "sites/data_file.h"
#include "sites/deletion.h"
#include "sites/export.h"
#include "sites/import.h"
#include "sites/sort_command.h"

namespace bench {

namespace {

using Case = WholeTableCase<StoreSession>;

Case Sort(int n, bool already_sorted) {
  const Table& t = TableOf(n);
  Case c;
  c.records = n;
  c.lay_down = [&t, already_sorted](const BenchFiles& f) {
    if (already_sorted) {
      Ensure(f.data, t.sorted_bytes);
    } else {
      WriteWholeFile(f.data, t.random_bytes);
    }
  };
  c.run = [](StoreSession& s, const BenchFiles&) {
    platform::IgnoreError(sites::SortDataFile(s.sites), "the check compares the file");
  };
  c.check = [&t](StoreSession&, const BenchFiles& f) {
    return Expect(ReadBack(f.data) == t.sorted_bytes, "the data file is not sorted");
  };
  // A table already in order needs no write at all.
  c.floor = [n, already_sorted](const BenchFiles& f) {
    return already_sorted ? ReadOnly(f) : IoFloor{{f.data}, BytesOf(n), true};
  };
  return c;
}

Case Export(int n) {
  const Table& t = TableOf(n);
  Case c;
  c.records = n;
  c.lay_down = [&t](const BenchFiles& f) {
    Ensure(f.data, t.sorted_bytes);
    RemoveFile(f.output);  // no overwrite prompt
  };
  c.run = [](StoreSession& s, const BenchFiles& f) { platform::IgnoreError(sites::WriteExport(s.sites, f.output, platform::OutputMode::kCreate),
                          "the check compares the export"); };
  c.check = [&t](StoreSession&, const BenchFiles& f) {
    return Expect(ReadBack(f.output) == t.sorted_text, "the export does not hold every site");
  };
  c.floor = [&t](const BenchFiles& f) { return IoFloor{{f.data}, t.sorted_text.size(), false}; };
  return c;
}

// Appending: the first half of the table is in the data file and the second
// half comes from the import file. Replacing: the whole table from the file
// over a whole table.
Case Import(int n, int mode) {
  const Table& t = TableOf(n);
  const bool append = mode == sites::kImportAppend;
  const int kept = append ? n / 2 : n;
  auto old_table = std::make_shared<const std::string>(t.sorted_bytes.substr(0, BytesOf(kept)));
  auto text = std::make_shared<const std::string>(
      append ? ExportText(std::vector<sites::SiteRecord>(t.sorted.begin() + kept, t.sorted.end()))
             : t.sorted_text);
  Case c;
  c.records = n;
  c.lay_down = [old_table, text](const BenchFiles& f) {
    WriteWholeFile(f.data, *old_table);
    Ensure(f.text, *text);
    Ensure(f.reference, *old_table);
  };
  c.run = [mode](StoreSession& s, const BenchFiles& f) {
    const sites::ImportResult result = sites::ImportTextFile(s.sites, f.text, mode);
    platform::IgnoreError(result.status, "the check compares the table");
  };
  c.check = [n, &t](StoreSession& s, const BenchFiles& f) {
    if (std::string fault = CountIs(s.sites, n); !fault.empty()) return fault;
    sites::CloseDataFile(s.sites);
    return Expect(ReadBack(f.data) == t.sorted_bytes, "the imported table differs from the file");
  };
  c.floor = [n, append](const BenchFiles& f) {
    IoFloor floor{{f.text}, BytesOf(n), true};
    if (append) floor.reads.push_back(f.reference);
    return floor;
  };
  return c;
}

Case Delete(int n, bool half_marked) {
  const Table& t = TableOf(n);
  const int left = half_marked ? n - n / 2 : n - 1;
  Case c;
  c.records = n;
  c.lay_down = [&t](const BenchFiles& f) { WriteWholeFile(f.data, t.sorted_bytes); };
  c.prepare = [half_marked](StoreSession& s) {
    if (!half_marked) return;
    for (int r = 2; r <= s.sites.record_count; r += 2) s.sites.marks.Toggle(r);
  };
  c.run = [n, half_marked](StoreSession& s, const BenchFiles&) {
    platform::IgnoreError(sites::DeleteRecords(s.sites, half_marked ? 0 : n / 2 + 1),
                          "the check compares the table");
  };
  c.check = [left, half_marked, &t](StoreSession& s, const BenchFiles& f) {
    if (std::string fault = CountIs(s.sites, left); !fault.empty()) return fault;
    sites::CloseDataFile(s.sites);
    const std::string kept = ReadBack(f.data);
    // Half marked keeps the odd-numbered sites; the single deletion takes
    // the one in the middle.
    const size_t middle = static_cast<size_t>(t.count / 2);
    const size_t sample = half_marked ? 1 : middle;
    const size_t from = half_marked ? 2 : middle + 1;
    return Expect(kept.size() == BytesOf(left) &&
                      kept.compare(sample * sites::kRecordSize, sites::kRecordSize, t.sorted_bytes,
                                   from * sites::kRecordSize, sites::kRecordSize) == 0,
                  "the wrong sites were deleted");
  };
  c.floor = [left](const BenchFiles& f) { return IoFloor{{f.data}, BytesOf(left), true}; };
  return c;
}

Case Copy(int n) {
  const Table& t = TableOf(n);
  Case c;
  c.records = n;
  c.lay_down = [&t](const BenchFiles& f) { Ensure(f.data, t.sorted_bytes); };
  c.run = [](StoreSession& s, const BenchFiles& f) {
    platform::IgnoreError(sites::CopyDataFile(s.sites, f.output), "the check compares the copy");
  };
  c.check = [&t](StoreSession&, const BenchFiles& f) {
    return Expect(ReadBack(f.output) == t.sorted_bytes, "the copy differs from the data file");
  };
  c.floor = [n](const BenchFiles& f) { return IoFloor{{f.data}, BytesOf(n), false}; };
  return c;
}

}  // namespace

void RegisterStorageBenchmarks() {
  RegisterAtEachSize("SortDataFile/random", [](int n) { return Sort(n, false); });
  RegisterAtEachSize("SortDataFile/sorted", [](int n) { return Sort(n, true); });
  RegisterAtEachSize("ExportTextFile", Export);
  RegisterAtEachSize("ImportTextFile/append", [](int n) { return Import(n, sites::kImportAppend); });
  RegisterAtEachSize("ImportTextFile/replace", [](int n) { return Import(n, sites::kImportReplace); });
  RegisterAtEachSize("DeleteRecords/single", [](int n) { return Delete(n, false); });
  RegisterAtEachSize("DeleteRecords/half_marked", [](int n) { return Delete(n, true); });
  RegisterAtEachSize("CopyDataFile", Copy);
}

}  // namespace bench
