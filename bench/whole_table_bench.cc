// The whole-table passes of the program's screens: building the site list's
// lines, searching all fields and the three listing formats.
#include "bench/whole_table_bench.h"

#include <memory>
#include <string>

#include "app/site_list.h"
#include "bench/bench_session.h"
#include "bench/site_generator.h"
#include "bench/whole_table_checks.h"
#include "listing/write_listing.h"
#include "sites/site_record.h"
#include "view/search.h"

namespace bench {

namespace {

using Case = WholeTableCase<Session>;

constexpr int kAllFieldsMode = 7;

// First: the list opened on a new session. Again: the lines built anew over
// lines already there, as after every return from the record view.
Case ListLines(int n, bool again) {
  const Table& t = TableOf(n);
  Case c;
  c.records = n;
  c.lay_down = [&t](const BenchFiles& f) { Ensure(f.data, t.sorted_bytes); };
  if (again) c.prepare = [](Session& s) { app::BuildListLines(s.program); };
  c.run = [](Session& s, const BenchFiles&) { app::BuildListLines(s.program); };
  c.check = [n](Session& s, const BenchFiles&) {
    const auto& lines = s.sites.list_lines;
    std::string number(1, ' ');  // the sign column, then the number
    number += std::to_string(n);
    number += ' ';
    return Expect(lines.size() == static_cast<size_t>(n) + 1 && lines.back().starts_with(number),
                  "the list lines do not cover the table");
  };
  c.floor = ReadOnly;
  return c;
}

// Every match opens the record view, which Return leaves at once; one more
// key closes the summary. A wrong number of matches leaves keys over or runs
// out of them, which the measuring loop reports.
Case Search(int n, bool with_matches) {
  const Table& t = TableOf(n);
  Case c;
  c.records = n;
  c.lay_down = [&t](const BenchFiles& f) { Ensure(f.data, t.sorted_bytes); };
  c.prepare = [&t, with_matches](Session& s) {
    s.SetSearchString(with_matches ? kRareToken : kAbsentText);
    s.PushEnters((with_matches ? t.rare_token_records : 0) + 1);
  };
  c.run = [](Session& s, const BenchFiles&) {
    view::SearchSites(s.ui, s.sites, s.program.view, kAllFieldsMode);
  };
  c.floor = ReadOnly;
  return c;
}

Case Listing(int n, const std::string& format) {
  const Table& t = TableOf(n);
  auto listed_bytes = std::make_shared<uint64_t>(0);
  Case c;
  c.records = n;
  // A new file, as the floor writes: emptying an old listing first is the
  // file system's work, not the listing's.
  c.lay_down = [&t](const BenchFiles& f) {
    Ensure(f.data, t.sorted_bytes);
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
  c.floor = [listed_bytes](const BenchFiles& f) { return IoFloor{{f.data}, *listed_bytes, false}; };
  return c;
}

}  // namespace

void RegisterWholeTableBenchmarks() {
  RegisterAtEachSize("BuildListLines/first", [](int n) { return ListLines(n, false); });
  RegisterAtEachSize("BuildListLines/again", [](int n) { return ListLines(n, true); });
  RegisterAtEachSize("SearchSites/no_match", [](int n) { return Search(n, false); });
  RegisterAtEachSize("SearchSites/1pct_match", [](int n) { return Search(n, true); });
  RegisterAtEachSize("WriteListing/textfile", [](int n) { return Listing(n, "textfile"); });
  RegisterAtEachSize("WriteListing/prn", [](int n) { return Listing(n, "prn"); });
  RegisterAtEachSize("WriteListing/html", [](int n) { return Listing(n, "html"); });
}

}  // namespace bench
