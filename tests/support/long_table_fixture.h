// Long-field data files for tests: a table from field texts, in the
// layout's bytes, ready to be written where a data file goes. Header only,
// so that the storage tests and the program tests can both use it.
//
//   WriteBytes(path, LongTableBytes({{"東京", "https://例え.jp"}, ...}));
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/unicode_text.h"
#include "sites/long_table.h"

namespace testing_support {

// Six field texts in record order (missing ones empty), made NFC as the
// layout keeps them; id n (its first byte and the last), and fixed times.
inline sites::LongSite MakeLongSite(const std::vector<std::string>& fields, int n) {
  sites::LongSite site;
  site.id[0] = static_cast<uint8_t>(n);
  site.id[1] = static_cast<uint8_t>(n >> 8);
  site.id[15] = 0xA5;
  site.created = 1'700'000'000'000'000'000 + n;
  site.changed = site.created + 1;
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

inline std::string LongTableBytes(const sites::LongTable& table) {
  std::string bytes;
  sites::SerializeLongTable(table, &bytes);
  return bytes;
}

inline std::string LongTableBytes(const std::vector<std::vector<std::string>>& sites) {
  return LongTableBytes(MakeLongTable(sites));
}

// A text of `count` characters repeating `unit` (one character), for a
// field at its limit.
inline std::string Repeated(const std::string& unit, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += unit;
  return text;
}

// Sites in the scripts the long layout is for: CJK, a combining mark (given
// in NFD, kept in NFC), emoji, German and French letters that fold to other
// lengths or lose their accents, and an address at the layout's limit.
inline std::vector<std::vector<std::string>> ManyScriptSites() {
  return {
      {"東京の銀行", "https://bank.example.jp", "金融", "山田太郎", "パスワード"},
      {"E\xCC\x81" "cole Normale", "https://ecole.example.fr", "school", "élève", "", "café"},
      {"Pizza \xF0\x9F\x8D\x95 place", "https://pizza.example", "food", "", "", "🍕🍕"},
      {"Straße und Weg", "https://strasse.example.de", "Karte", "jürgen", "geheim"},
      {"Plain ASCII", "https://example.com/" + Repeated("a", sites::LongFieldLimit(
                                                                   sites::Field::kAddress) -
                                                               20),
       "", "user@example.org", "correct-horse-battery-staple"},
  };
}

}  // namespace testing_support
