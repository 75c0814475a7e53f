// The three table sizes the benchmarks run at and the tables themselves,
// generated once per size and kept for the whole run.
#pragma once

#include <string>
#include <vector>

#include "sites/site_record.h"

namespace bench {

// The old program's sort limit, a typical large table, and the most a table
// can hold.
inline constexpr int kSizes[] = {340, 4096, 32767};

struct Table {
  int count = 0;
  std::vector<sites::SiteRecord> sorted;
  std::string random_bytes;             // data file in the order the sites were made
  std::string sorted_bytes;             // data file as the program keeps it
  std::string sorted_text;              // the same sites as an import/export file
  std::vector<int> rare_token_numbers;  // their record numbers in the sorted table
};

const Table& TableOf(int count);

}  // namespace bench
