// Building the site list's lines, sorting, searching all fields, export,
// import (append and replace), deletion (one site and half the table), the
// backup copy and the three listing formats.
#include "bench/whole_table_bench.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "bench/long_layout_bench.h"
#include "bench/long_tables.h"
#include "bench/site_generator.h"
#include "bench/tables.h"
#include "bench/whole_table.h"
#include "listing/exchange/export_command.h"
#include "listing/exchange/import_command.h"
#include "listing/write_listing.h"
#include "sites/backup.h"
#include "sites/data_file.h"
#include "sites/exchange/import.h"
#include "sites/sort_command.h"
#include "view/delete_sites.h"
#include "view/record_view.h"
#include "view/search.h"
#include "view/site_list.h"

namespace bench {

namespace {

constexpr int kAllFieldsMode = 7;

uint64_t BytesOf(int records) { return static_cast<uint64_t>(records) * sites::kRecordSize; }

// Writes the file only when it is not already there at its size: the
// read-only operations leave their input as it was.
void Ensure(const std::string& path, const std::string& bytes) {
  if (FileSize(path) != bytes.size()) WriteWholeFile(path, bytes);
}

std::string Expect(bool ok, const std::string& fault) { return ok ? std::string() : fault; }

std::string CountIs(const Session& s, int records) {
  return Expect(s.sites.record_count == records, "the table holds " +
                                                     std::to_string(s.sites.record_count) +
                                                     " sites, not " + std::to_string(records));
}

std::string ReadBack(const std::string& path) {
  std::string bytes(FileSize(path), '\0');
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return {};
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
  std::fclose(in);
  return bytes;
}

// The data file of the table: DOS records in order, or the long-field file
// (LongFileOf: the same sites, some with long fields and CJK).
const std::string& DataFileOf(int n, bool long_file) {
  return long_file ? LongFileOf(n) : TableOf(n).sorted_bytes;
}

uint64_t FileBytesOf(int n, bool long_file) { return long_file ? LongFileOf(n).size() : 0; }

IoFloor ReadOnly(const BenchFiles& f) { return {{f.data}, 0, false}; }
// An output file (export, listing, backup copy): the table read, the output
// written and flushed, as its work file is before it is renamed over the
// old file; nothing is read back.
IoFloor OutputFloor(const BenchFiles& f, uint64_t bytes) { return {{f.data}, bytes, true, false}; }

// The lines of the list's first page, as drawing it asks for them.
void MakeFirstPage(Session& s) {
  constexpr int kPage = 20;
  sites::ListLines& lines = s.sites.list_lines;
  for (int n = 1; n <= std::min(kPage, lines.LineCount()); ++n)
    benchmark::DoNotOptimize(lines.Line(n));
}

// First: the list-line table built on a new session (the list opened) and
// its first page made. Again: built anew over a table already drawn, as
// after every return from the record view. Lines are made as they are
// drawn, so the check asks for the last one too (untimed): it must be the
// last site's.
WholeTableCase ListLines(int n, bool again) {
  const Table& t = TableOf(n);
  WholeTableCase c;
  c.records = n;
  c.lay_down = [&t](const BenchFiles& f) { Ensure(f.data, t.sorted_bytes); };
  if (again) {
    c.prepare = [](Session& s) {
      view::BuildListLines(s.program.sites, s.program.site_list);
      MakeFirstPage(s);
    };
  }
  c.run = [](Session& s, const BenchFiles&) {
    view::BuildListLines(s.program.sites, s.program.site_list);
    MakeFirstPage(s);
  };
  c.check = [n, &t](Session& s, const BenchFiles&) {
    sites::ListLines& lines = s.sites.list_lines;
    const std::string name(t.sorted.back().FieldView(sites::Field::kSiteName).substr(0, 26));
    std::string last = " ";
    last += std::to_string(n);
    last += ' ';
    last += name;
    return Expect(lines.LineCount() == n && lines.Line(n).starts_with(last),
                  "the list lines do not cover the table");
  };
  c.floor = ReadOnly;
  return c;
}

// `long_file`: the long-field table, its sites shuffled, sorted into the
// layout's own order (by the folded name).
WholeTableCase Sort(int n, bool already_sorted, bool long_file = false) {
  const std::string& sorted = long_file ? LongTablesOf(n).sorted_file : TableOf(n).sorted_bytes;
  const std::string& unsorted = long_file ? LongTablesOf(n).shuffled_file : TableOf(n).random_bytes;
  const uint64_t bytes = sorted.size();
  WholeTableCase c;
  c.records = n;
  c.file_bytes = FileBytesOf(n, long_file);
  c.lay_down = [&sorted, &unsorted, already_sorted](const BenchFiles& f) {
    if (already_sorted) {
      Ensure(f.data, sorted);
    } else {
      WriteWholeFile(f.data, unsorted);
    }
  };
  c.run = [](Session& s, const BenchFiles&) {
    platform::IgnoreError(sites::SortDataFile(s.sites), "the check compares the file");
  };
  c.check = [&sorted](Session&, const BenchFiles& f) {
    return Expect(ReadBack(f.data) == sorted, "the data file is not sorted");
  };
  // A table already in order needs no write at all.
  c.floor = [bytes, already_sorted](const BenchFiles& f) {
    return already_sorted ? ReadOnly(f) : IoFloor{{f.data}, bytes, true, true, bytes};
  };
  return c;
}

// Every match opens the record view, which Return leaves at once; one more
// key closes the summary. A wrong number of matches leaves keys over or runs
// out of them, which the measuring loop reports.
WholeTableCase Search(int n, bool with_matches, bool long_file = false) {
  const std::string& file = DataFileOf(n, long_file);
  const std::vector<int>& numbers =
      long_file ? LongTablesOf(n).rare_token_numbers : TableOf(n).rare_token_numbers;
  WholeTableCase c;
  c.records = n;
  c.file_bytes = FileBytesOf(n, long_file);
  c.lay_down = [&file](const BenchFiles& f) { Ensure(f.data, file); };
  c.prepare = [&numbers, with_matches](Session& s) {
    s.SetSearchString(with_matches ? kRareToken : kAbsentText);
    s.PushEnters((with_matches ? static_cast<int>(numbers.size()) : 0) + 1);
  };
  c.run = [](Session& s, const BenchFiles&) {
    view::SearchSites(s.ui, s.sites, s.program.view, kAllFieldsMode);
  };
  c.floor = ReadOnly;
  // Each match shows its record and Return leaves it: the same screens
  // without the pass, to take off its time.
  if (with_matches) {
    c.screens = [&numbers](Session& s) {
      s.SetSearchString(kRareToken);  // the view may show what was searched for
      s.PushEnters(static_cast<int>(numbers.size()));
      for (const int number : numbers) {
        int16_t current = static_cast<int16_t>(number);
        view::ViewRecord(s.ui, s.sites, s.program.view, current);
      }
    };
    c.screen_count = static_cast<int>(numbers.size());
  }
  return c;
}

WholeTableCase Export(int n) {
  const Table& t = TableOf(n);
  WholeTableCase c;
  c.records = n;
  c.lay_down = [&t](const BenchFiles& f) {
    Ensure(f.data, t.sorted_bytes);
    RemoveFile(f.output);  // no overwrite prompt
  };
  c.run = [](Session& s, const BenchFiles& f) { listing::ExportTextFile(s.ui, s.sites, f.output); };
  c.check = [&t](Session&, const BenchFiles& f) {
    return Expect(ReadBack(f.output) == t.sorted_text, "the export does not hold every site");
  };
  c.floor = [&t](const BenchFiles& f) { return OutputFloor(f, t.sorted_text.size()); };
  return c;
}

// The import's files (the table before it, the import file, and a file of
// the old table's size for the floor) and its run, which ends at "Import
// Complete!".
void ImportSteps(WholeTableCase& c, const std::shared_ptr<const std::string>& old_table,
                 const std::shared_ptr<const std::string>& text, sites::ImportMode mode) {
  c.lay_down = [old_table, text](const BenchFiles& f) {
    WriteWholeFile(f.data, *old_table);
    Ensure(f.text, *text);
    Ensure(f.reference, *old_table);
  };
  c.prepare = [](Session& s) { s.PushEnters(1); };
  c.run = [mode](Session& s, const BenchFiles& f) {
    listing::ImportTextFile(s.ui, s.sites, f.text, mode);
  };
}

// Appending: the first half of the table is in the data file and the second
// half comes from the import file. Replacing: the whole table from the file
// over a whole table.
WholeTableCase Import(int n, sites::ImportMode mode) {
  const Table& t = TableOf(n);
  const bool append = mode == sites::kImportAppend;
  const int kept = append ? n / 2 : n;
  auto old_table = std::make_shared<const std::string>(t.sorted_bytes.substr(0, BytesOf(kept)));
  auto text = std::make_shared<const std::string>(
      append ? ExportText(std::vector<sites::SiteRecord>(t.sorted.begin() + kept, t.sorted.end()))
             : t.sorted_text);
  WholeTableCase c;
  c.records = n;
  ImportSteps(c, old_table, text, mode);
  c.check = [n, &t, append, old_table](Session& s, const BenchFiles& f) {
    if (std::string fault = CountIs(s, n); !fault.empty()) return fault;
    sites::CloseDataFile(s.sites);
    if (!append && ReadBack(f.data + ".old") != *old_table) {
      return std::string("the replaced table was not kept");
    }
    return Expect(ReadBack(f.data) == t.sorted_bytes, "the imported table differs from the file");
  };
  c.floor = [n, kept, append](const BenchFiles& f) {
    IoFloor floor{{f.text}, BytesOf(n), true, true, BytesOf(kept)};
    if (append) floor.reads.push_back(f.reference);
    // Replacing keeps the table it replaces first: the data file read and
    // written to its copy.
    if (!append) {
      floor.reads.push_back(f.reference);
      floor.copy_bytes = BytesOf(kept);
    }
    return floor;
  };
  return c;
}

// The sites 0..count-1 of the table, for LongFileHolds.
std::vector<size_t> FirstSites(size_t count) {
  std::vector<size_t> from(count);
  for (size_t i = 0; i < count; ++i) from[i] = i;
  return from;
}

// The same on the long-field table: the text is its six-line export (UTF-8,
// as the long file exports it). The sites come in with fresh ids and times,
// so the check reads the file back and compares the texts of every site; a
// replacing import keeps a tombstone for each site it replaced.
WholeTableCase LongImport(int n, sites::ImportMode mode) {
  const sites::LongTable& table = LongTablesOf(n).table;
  const bool append = mode == sites::kImportAppend;
  const size_t kept = append ? static_cast<size_t>(n / 2) : static_cast<size_t>(n);
  auto old_table =
      std::make_shared<const std::string>(append ? LongFileOfSites(table, 0, kept) : LongFileOf(n));
  auto text = std::make_shared<const std::string>(
      append ? LongExportText(table, kept, static_cast<size_t>(n) - kept)
             : LongTablesOf(n).export_text);
  auto written = std::make_shared<uint64_t>(0);
  WholeTableCase c;
  c.records = n;
  c.file_bytes = FileBytesOf(n, true);
  ImportSteps(c, old_table, text, mode);
  c.check = [n, &table, append, old_table, written](Session& s, const BenchFiles& f) {
    if (std::string fault = CountIs(s, n); !fault.empty()) return fault;
    sites::CloseDataFile(s.sites);
    if (!append && ReadBack(f.data + ".old") != *old_table) {
      return std::string("the replaced table was not kept");
    }
    const std::string file = ReadBack(f.data);
    *written = file.size();
    return LongFileHolds(file, table, FirstSites(static_cast<size_t>(n)),
                         append ? 0 : static_cast<size_t>(n));
  };
  c.floor = [append, old_table, written](const BenchFiles& f) {
    IoFloor floor{{f.text, f.reference}, *written, true, true, old_table->size()};
    if (!append) floor.copy_bytes = old_table->size();
    return floor;
  };
  return c;
}

WholeTableCase Delete(int n, bool half_marked) {
  const Table& t = TableOf(n);
  const int left = half_marked ? n - n / 2 : n - 1;
  WholeTableCase c;
  c.records = n;
  c.lay_down = [&t](const BenchFiles& f) { WriteWholeFile(f.data, t.sorted_bytes); };
  c.prepare = [half_marked](Session& s) {
    if (!half_marked) return;
    for (int r = 2; r <= s.sites.record_count; r += 2) s.sites.marks.Toggle(r);
  };
  c.run = [n, half_marked](Session& s, const BenchFiles&) {
    view::DeleteRecords(s.ui, s.sites, half_marked ? 0 : n / 2 + 1);
  };
  c.check = [left, half_marked, &t](Session& s, const BenchFiles& f) {
    if (std::string fault = CountIs(s, left); !fault.empty()) return fault;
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
  c.floor = [n, left](const BenchFiles& f) {
    return IoFloor{{f.data}, BytesOf(left), true, true, BytesOf(n)};
  };
  return c;
}

// The long-field table without the same sites: each deleted one leaves a
// tombstone, so the file is read back and its sites and tombstones counted.
WholeTableCase LongDelete(int n, bool half_marked) {
  const sites::LongTable& table = LongTablesOf(n).table;
  const int left = half_marked ? n - n / 2 : n - 1;
  auto written = std::make_shared<uint64_t>(0);
  WholeTableCase c;
  c.records = n;
  c.file_bytes = FileBytesOf(n, true);
  c.lay_down = [n](const BenchFiles& f) { WriteWholeFile(f.data, LongFileOf(n)); };
  c.prepare = [half_marked](Session& s) {
    if (!half_marked) return;
    for (int r = 2; r <= s.sites.record_count; r += 2) s.sites.marks.Toggle(r);
  };
  c.run = [n, half_marked](Session& s, const BenchFiles&) {
    view::DeleteRecords(s.ui, s.sites, half_marked ? 0 : n / 2 + 1);
  };
  c.check = [n, left, half_marked, &table, written](Session& s, const BenchFiles& f) {
    if (std::string fault = CountIs(s, left); !fault.empty()) return fault;
    sites::CloseDataFile(s.sites);
    // Half marked keeps the odd-numbered sites; the single deletion takes
    // the one in the middle.
    std::vector<size_t> from;
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
      if (half_marked ? i % 2 == 0 : i != static_cast<size_t>(n / 2)) from.push_back(i);
    }
    const std::string file = ReadBack(f.data);
    *written = file.size();
    return LongFileHolds(file, table, from, static_cast<size_t>(n - left));
  };
  c.floor = [n, written](const BenchFiles& f) {
    return IoFloor{{f.data}, *written, true, true, LongFileOf(n).size()};
  };
  return c;
}

WholeTableCase Copy(int n, bool long_file = false) {
  const std::string& file = DataFileOf(n, long_file);
  WholeTableCase c;
  c.records = n;
  c.file_bytes = FileBytesOf(n, long_file);
  c.lay_down = [&file](const BenchFiles& f) { Ensure(f.data, file); };
  c.run = [](Session& s, const BenchFiles& f) {
    platform::IgnoreError(sites::CopyDataFile(s.sites, f.output), "the check compares the copy");
  };
  c.check = [&file](Session&, const BenchFiles& f) {
    return Expect(ReadBack(f.output) == file, "the copy differs from the data file");
  };
  c.floor = [&file](const BenchFiles& f) { return OutputFloor(f, file.size()); };
  return c;
}

// Exports and text listings in UTF-8 with LF line ends, as the settings file
// beside the program asks for.
void AskForUtf8(const BenchFiles& f) {
  WriteWholeFile(f.settings, "[General]\r\nTextFiles=UTF-8\r\n");
}

size_t LinesIn(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// `long_file`: the same table as a long-field file (LongFileOf), whose
// sites the session holds in memory.
WholeTableCase Listing(int n, const std::string& format, bool utf8 = false,
                       bool long_file = false) {
  const Table& t = TableOf(n);
  auto listed_bytes = std::make_shared<uint64_t>(0);
  WholeTableCase c;
  c.records = n;
  c.file_bytes = FileBytesOf(n, long_file);
  // A new file, as the floor writes: emptying an old listing first is the
  // file system's work, not the listing's.
  c.lay_down = [&t, n, utf8, long_file](const BenchFiles& f) {
    Ensure(f.data, long_file ? LongFileOf(n) : t.sorted_bytes);
    if (utf8) AskForUtf8(f);
    RemoveFile(f.output);
  };
  c.run = [format](Session& s, const BenchFiles& f) {
    listing::WriteListing(s.ui, s.sites, format, f.output);
  };
  // Every format shows the start of each site's address, even the printer
  // listing with its narrow columns.
  c.check = [listed_bytes, &t](Session&, const BenchFiles& f) {
    const std::string out = ReadBack(f.output);
    *listed_bytes = out.size();
    const std::string address = t.sorted.back().TrimmedField(sites::Field::kAddress).substr(0, 20);
    return Expect(out.find(address) != std::string::npos && out.size() > t.sorted.size() * 20,
                  "the listing is missing sites");
  };
  c.floor = [listed_bytes](const BenchFiles& f) { return OutputFloor(f, *listed_bytes); };
  return c;
}

// The outputs added beside the six-line DOS export: the same export in
// UTF-8, and the CSV export (a header row, then one row per site). The check
// counts the lines and finds the last site's address, the floor writes what
// the export wrote. `long_file`: the long-field table, whose six lines are
// UTF-8 with no setting (a byte order mark, then CR LF lines), compared
// whole with what they must be.
WholeTableCase NewExport(int n, bool csv, bool long_file = false) {
  const Table& t = TableOf(n);
  auto written = std::make_shared<uint64_t>(0);
  WholeTableCase c;
  c.records = n;
  c.file_bytes = FileBytesOf(n, long_file);
  c.lay_down = [n, csv, long_file](const BenchFiles& f) {
    Ensure(f.data, DataFileOf(n, long_file));
    if (!csv && !long_file) AskForUtf8(f);
    RemoveFile(csv ? f.csv : f.output);
  };
  c.run = [csv](Session& s, const BenchFiles& f) {
    listing::ExportTextFile(s.ui, s.sites, csv ? f.csv : f.output);
  };
  c.check = [n, csv, long_file, written, &t](Session&, const BenchFiles& f) {
    const std::string out = ReadBack(csv ? f.csv : f.output);
    *written = out.size();
    if (long_file && !csv) {
      return Expect(out == LongTablesOf(n).export_text, "the export does not hold every site");
    }
    const size_t lines = csv ? static_cast<size_t>(n) + 1 : static_cast<size_t>(n) * 6;
    const std::string address(t.sorted.back().TrimmedField(sites::Field::kAddress));
    // The CSV keeps the DOS form's CR LF; the UTF-8 export ends lines in LF.
    const size_t carriage_returns = static_cast<size_t>(std::count(out.begin(), out.end(), '\r'));
    return Expect(LinesIn(out) == lines && carriage_returns == (csv ? lines : 0) &&
                      out.find(address) != std::string::npos,
                  "the export does not hold every site in its form");
  };
  c.floor = [written](const BenchFiles& f) { return OutputFloor(f, *written); };
  return c;
}

template <typename Make>
void Register(const std::string& name, Make make) {
  for (const int n : kSizes) {
    benchmark::RegisterBenchmark(
        name.c_str(), [make, n](benchmark::State& state) { MeasureWholeTable(state, make(n)); })
        ->Arg(n)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        // A fixed number of runs: each lays its files down and opens a
        // session, which for the quickest operations costs far more than
        // the operation, so a count set by the timed part would run for
        // minutes. The best of them is taken.
        ->Iterations(n < kSizes[2] ? 60 : 30);
  }
}

}  // namespace

void RegisterWholeTableBenchmarks() {
  // Each operation on the DOS table, then on the same table as a long-field
  // file (`long_`), beside it.
  Register("BuildListLines/first", [](int n) { return ListLines(n, false); });
  Register("BuildListLines/again", [](int n) { return ListLines(n, true); });
  Register("SortDataFile/random", [](int n) { return Sort(n, false); });
  Register("SortDataFile/long_random", [](int n) { return Sort(n, false, true); });
  Register("SortDataFile/sorted", [](int n) { return Sort(n, true); });
  Register("SearchSites/no_match", [](int n) { return Search(n, false); });
  Register("SearchSites/long_no_match", [](int n) { return Search(n, false, true); });
  Register("SearchSites/1pct_match", [](int n) { return Search(n, true); });
  Register("SearchSites/long_1pct_match", [](int n) { return Search(n, true, true); });
  Register("ExportTextFile", Export);
  Register("ExportTextFile/utf8", [](int n) { return NewExport(n, false); });
  Register("ExportTextFile/long_utf8", [](int n) { return NewExport(n, false, true); });
  Register("ExportTextFile/csv", [](int n) { return NewExport(n, true); });
  Register("ExportTextFile/long_csv", [](int n) { return NewExport(n, true, true); });
  Register("ImportTextFile/append", [](int n) { return Import(n, sites::kImportAppend); });
  Register("ImportTextFile/long_append", [](int n) { return LongImport(n, sites::kImportAppend); });
  Register("ImportTextFile/replace", [](int n) { return Import(n, sites::kImportReplace); });
  Register("ImportTextFile/long_replace",
           [](int n) { return LongImport(n, sites::kImportReplace); });
  Register("DeleteRecords/single", [](int n) { return Delete(n, false); });
  Register("DeleteRecords/long_single", [](int n) { return LongDelete(n, false); });
  Register("DeleteRecords/half_marked", [](int n) { return Delete(n, true); });
  Register("DeleteRecords/long_half_marked", [](int n) { return LongDelete(n, true); });
  Register("CopyDataFile", [](int n) { return Copy(n); });
  Register("CopyDataFile/long", [](int n) { return Copy(n, true); });
  Register("WriteListing/textfile", [](int n) { return Listing(n, "textfile"); });
  Register("WriteListing/textfile_utf8", [](int n) { return Listing(n, "textfile", true); });
  Register("WriteListing/prn", [](int n) { return Listing(n, "prn"); });
  Register("WriteListing/html", [](int n) { return Listing(n, "html"); });
  Register("WriteListing/long_textfile", [](int n) { return Listing(n, "textfile", false, true); });
  Register("WriteListing/long_textfile_utf8",
           [](int n) { return Listing(n, "textfile", true, true); });
  Register("WriteListing/long_prn", [](int n) { return Listing(n, "prn", false, true); });
  Register("WriteListing/long_html", [](int n) { return Listing(n, "html", false, true); });
}

}  // namespace bench
