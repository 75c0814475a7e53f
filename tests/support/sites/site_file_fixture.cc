#include "support/sites/site_file_fixture.h"

#include <algorithm>

#include "sites/data_file.h"

namespace testing_support {

sites::SiteRecord MakeSite(const SiteFields& fields) {
  sites::SiteRecord record;
  for (size_t i = 0; i < fields.size() && i < sites::kAllFields.size(); ++i)
    record.StoreField(sites::kAllFields[i], fields[i]);
  return record;
}

std::string TableBytes(const std::vector<SiteFields>& table) {
  std::string bytes;
  for (const auto& fields : table) {
    const sites::SiteRecord record = MakeSite(fields);
    bytes.append(reinterpret_cast<const char*>(record.bytes.data()), record.bytes.size());
  }
  return bytes;
}

std::string ImportText(const std::vector<SiteFields>& sites) {
  std::string text;
  for (SiteFields site : sites) {
    site.resize(6);
    for (const std::string& field : site) text += field + "\r\n";
  }
  return text;
}

std::vector<SiteFields> Concat(std::vector<SiteFields> a, const std::vector<SiteFields>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<SiteFields> Without(std::vector<SiteFields> table, std::vector<size_t> numbers) {
  for (auto n = numbers.rbegin(); n != numbers.rend(); ++n) table.erase(table.begin() + (*n - 1));
  return table;
}

SiteFileTest::SiteFileTest() {
  state.data_file_name = dir.File("SITES.DAT");
  state.settings_files.beside_program = dir.File("LINKVLT.INI");
  EXPECT_TRUE(sites::ReopenDataFile(state).ok()) << "the fixture's data file";
}

SiteFileTest::~SiteFileTest() { sites::CloseDataFile(state); }

void SiteFileTest::WriteSites(const std::vector<SiteFields>& table) {
  sites::CloseDataFile(state);
  WriteBytes(state.data_file_name, TableBytes(table));
  EXPECT_TRUE(sites::ReopenDataFile(state).ok()) << "the sites just written";
}

void SiteFileTest::WriteSettings(const std::string& text) {
  WriteBytes(state.settings_files.beside_program, text);
}

std::vector<std::string> SiteFileTest::StoredNames() const {
  const std::string bytes = DataBytes();
  std::vector<std::string> names;
  for (size_t at = 0; at + sites::kRecordSize <= bytes.size(); at += sites::kRecordSize) {
    sites::SiteRecord record;
    std::copy_n(bytes.begin() + static_cast<long>(at), sites::kRecordSize, record.bytes.begin());
    names.push_back(record.TrimmedField(sites::Field::kSiteName));
  }
  return names;
}

}  // namespace testing_support
