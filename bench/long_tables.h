// The benchmarks' long-field tables beside the DOS ones (tables.h): the
// table of LongFileOf(n) as values, the same sites in a shuffled order for
// the sort, what the program must make of them, and the record numbers of
// the sites that carry the rare word. Made once per size and kept for the
// whole run.
#pragma once

#include <string>
#include <vector>

#include "sites/long_layout/long_table.h"

namespace bench {

struct LongTables {
  int count = 0;
  sites::LongTable table;     // LongFileOf(count) read back
  std::string shuffled_file;  // its sites in an order drawn with a fixed seed
  std::string sorted_file;    // the shuffled file in the long layout's order
  // The six-line export of LongFileOf(count) as a new file gets it with no
  // settings: a UTF-8 byte order mark, then each field whole and CR LF.
  std::string export_text;
  std::vector<int> rare_token_numbers;  // from 1, sites with kRareToken in a field
};

const LongTables& LongTablesOf(int count);

// The file of the sites [first, first + count) of the table (no tombstones),
// and their six-line export as a new file gets it.
std::string LongFileOfSites(const sites::LongTable& table, size_t first, size_t count);
std::string LongExportText(const sites::LongTable& table, size_t first, size_t count);

// Whether `file` reads as a long-field file of exactly the texts of
// table.sites[from[i]] in order (ids and times aside) and `tombstones`
// tombstones; a fault's description, empty when it does.
std::string LongFileHolds(const std::string& file, const sites::LongTable& table,
                          const std::vector<size_t>& from, size_t tombstones);

}  // namespace bench
