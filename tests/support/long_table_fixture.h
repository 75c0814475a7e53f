// Long-field data files for tests: sites of many scripts laid down as the
// open data file, and a file read back as its table.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/unicode_text.h"
#include "sites/data_file.h"
#include "sites/long_table.h"
#include "sites/site_state.h"
#include "support/common/temp_dir.h"

namespace testing_support {

// Texts in NFC that the screens must keep whole and lay out right.
inline const std::string kTokyo = "\xe6\x9d\xb1\xe4\xba\xac";              // 東京, wide
inline const std::string kCafe = "Caf\xc3\xa9";                            // Café, é composed
inline const std::string kNUmlaut = "n\xcc\x88";                           // n̈: stays two points
inline const std::string kFamily = "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7";  // 👩‍👧
inline const std::string kFlag = "\xf0\x9f\x87\xab\xf0\x9f\x87\xb7";       // 🇫🇷

// A long site with these fields (record order, missing ones empty), id
// bytes all `id`, created and changed at the given Unix nanoseconds.
inline sites::LongSite LongSiteOf(const std::vector<std::string>& fields, uint8_t id,
                                  sites::LongTime created = 1'767'175'200'000'000'000,
                                  sites::LongTime changed = 1'767'178'800'000'000'000) {
  sites::LongSite site;
  site.id.fill(id);
  site.created = created;
  site.changed = changed;
  for (size_t i = 0; i < fields.size() && i < site.fields.size(); ++i) site.fields[i] = fields[i];
  return site;
}

// `text` repeated until the string holds `count` code points of it.
inline std::string Repeated(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

inline std::string LongFileBytes(const sites::LongTable& table) {
  std::string bytes;
  sites::SerializeLongTable(table, &bytes);
  return bytes;
}

inline sites::LongTable ParseLongFile(const std::string& bytes) {
  sites::LongTable table;
  const platform::Status parsed = sites::ParseLongTable(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "test", &table);
  EXPECT_TRUE(parsed.ok()) << parsed.message();
  return table;
}

// Writes `table` as the state's data file and opens it.
inline void WriteLongFile(sites::SiteState& state, const sites::LongTable& table) {
  sites::CloseDataFile(state);
  WriteBytes(state.data_file_name, LongFileBytes(table));
  const platform::Status opened = sites::ReopenDataFile(state);
  EXPECT_TRUE(opened.ok()) << opened.message();
}

// A site of these fields made NFC as the layout keeps them, id n (its first
// bytes, the rest 0xA5 for none to be all zero).
inline sites::LongSite MakeLongSite(const std::vector<std::string>& fields, int n) {
  sites::LongSite site = LongSiteOf({}, 0xA5);
  site.id[0] = static_cast<uint8_t>(n);
  site.id[1] = static_cast<uint8_t>(n >> 8);
  for (size_t i = 0; i < fields.size() && i < site.fields.size(); ++i)
    site.fields[i] = platform::NormalizeNfc(std::string_view(fields[i]));
  return site;
}

inline sites::LongTable MakeLongTable(const std::vector<std::vector<std::string>>& sites) {
  sites::LongTable table;
  for (size_t i = 0; i < sites.size(); ++i)
    table.sites.push_back(MakeLongSite(sites[i], static_cast<int>(i) + 1));
  return table;
}

// The file of sites given by their fields, ready to be laid down as a data
// file: WriteBytes(path, LongTableBytes({{"東京", "https://例え.jp"}, ...})).
inline std::string LongTableBytes(const std::vector<std::vector<std::string>>& sites) {
  return LongFileBytes(MakeLongTable(sites));
}

// Sites in the scripts the long layout is for: CJK, a combining mark (given
// in NFD, kept in NFC), emoji, German and French letters that fold to other
// lengths or lose their accents, and an address near the layout's limit.
inline std::vector<std::vector<std::string>> ManyScriptSites() {
  return {
      {"東京の銀行", "https://bank.example.jp", "金融", "山田太郎", "パスワード"},
      {"E\xCC\x81" "cole Normale", "https://ecole.example.fr", "school", "élève", "", "café"},
      {"Pizza \xF0\x9F\x8D\x95 place", "https://pizza.example", "food", "", "", "🍕🍕"},
      {"Straße und Weg", "https://strasse.example.de", "Karte", "jürgen", "geheim"},
      {"Plain ASCII",
       "https://example.com/" + Repeated("a", sites::LongFieldLimit(sites::Field::kAddress) - 20),
       "", "user@example.org", "correct-horse-battery-staple"},
  };
}

}  // namespace testing_support
