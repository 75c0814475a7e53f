// Long-field data files for the whole-program suites, which compare tables
// by their DOS records: a long file made of sites given as fields, and the
// records of the sites a long file holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sites/long_layout/layout_conversion.h"
#include "sites/long_layout/long_table.h"
#include "support/sites/site_file_fixture.h"

namespace testing_support {

// The long-field file of these sites (fields taken as they are), ids
// distinct and in table order, times 0.
inline std::string LongFileOf(const std::vector<SiteFields>& table) {
  sites::LongTable long_table;
  for (size_t i = 0; i < table.size(); ++i) {
    sites::LongSite site;
    site.id.fill(0xA5);
    site.id[0] = static_cast<uint8_t>(i >> 8);
    site.id[1] = static_cast<uint8_t>(i);
    for (size_t f = 0; f < table[i].size() && f < site.fields.size(); ++f) {
      site.fields[f] = table[i][f];
    }
    long_table.sites.push_back(site);
  }
  std::string bytes;
  sites::SerializeLongTable(long_table, &bytes);
  return bytes;
}

// The DOS records of the sites of a long-field file, so that it compares
// with TableBytes; a marker when the bytes are no long-field file.
inline std::string RecordsOfLongFile(const std::string& bytes) {
  sites::LongTable parsed;
  if (!sites::ParseLongTable({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                             "the data file", &parsed)
           .ok()) {
    return "(not a long-field file)";
  }
  std::string records;
  std::vector<sites::DosMisfit> misfits;
  sites::LongTableToDos(parsed, &records, &misfits);
  return records;
}

}  // namespace testing_support
