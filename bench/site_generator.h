// Site tables for the benchmarks: deterministic (a fixed seed gives the same
// bytes on every machine and every run) and shaped like a real user's table:
// brand-like names, web addresses, a handful of site types, user names in
// the usual styles, random passwords and short free-text comments, some of
// them empty.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sites/site_record.h"

namespace bench {

// Search strings: kRareToken lies in the comment of one record in a hundred;
// kAbsentText lies in none (its '~' is never generated).
inline constexpr char kRareToken[] = "kestrelq";
inline constexpr char kAbsentText[] = "~~~";

struct GeneratedTable {
  std::vector<sites::SiteRecord> records;
  int rare_token_records = 0;  // how many records carry kRareToken
};

// `count` sites in the order they were made (not sorted).
GeneratedTable GenerateSites(int count, uint64_t seed = 0x4c696e6b7661756cull);

// The table sorted as the program keeps it (whole-record byte order).
std::vector<sites::SiteRecord> SortedCopy(std::vector<sites::SiteRecord> records);

// Data-file bytes of records, back to back.
std::string TableBytes(const std::vector<sites::SiteRecord>& records);

// The same sites as an import/export text file: six CR LF lines per site.
std::string ExportText(const std::vector<sites::SiteRecord>& records);

}  // namespace bench
