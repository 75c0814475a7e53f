// Long-field data files for tests: sites with today's credentials (CJK,
// combining marks, emoji, fields at their limits) as a long table and as the
// bytes of a long-field file.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unicode_text.h"
#include "sites/data_file.h"
#include "sites/long_layout/long_table.h"
#include "sites/site_state.h"
#include "support/common/temp_dir.h"
#include "support/sites/site_file_fixture.h"

namespace testing_support {

// Texts in NFC that the screens must keep whole and lay out right.
inline const std::string kTokyo = "\xe6\x9d\xb1\xe4\xba\xac";  // 東京, wide
inline const std::string kCafe = "Caf\xc3\xa9";                // Café, é composed
inline const std::string kNUmlaut = "n\xcc\x88";               // n̈: stays two points
inline const std::string kFamily = "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7";  // 👩‍👧
inline const std::string kFlag = "\xf0\x9f\x87\xab\xf0\x9f\x87\xb7";                // 🇫🇷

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

// `unit` (UTF-8) `count` times over.
inline std::string Repeated(std::string_view unit, size_t count) {
  std::string text;
  text.reserve(unit.size() * count);
  for (size_t i = 0; i < count; ++i) text += unit;
  return text;
}

// A long site of six UTF-8 fields (missing ones empty), made NFC as the
// layout keeps them; its id is `n` in every byte (its second byte n's high
// byte), its times fixed.
inline sites::LongSite MakeLongSite(const SiteFields& fields, int n) {
  sites::LongSite site;
  site.id.fill(static_cast<uint8_t>(n));
  if (n > 0xFF) site.id[1] = static_cast<uint8_t>(n >> 8);
  site.created = 1'700'000'000'000'000'000;
  site.changed = site.created + n;
  for (size_t i = 0; i < fields.size() && i < site.fields.size(); ++i) {
    site.fields[i] = platform::NormalizeNfc(std::string_view(fields[i]));
  }
  return site;
}

inline sites::LongTable MakeLongTable(const std::vector<SiteFields>& table) {
  sites::LongTable long_table;
  for (size_t i = 0; i < table.size(); ++i)
    long_table.sites.push_back(MakeLongSite(table[i], static_cast<int>(i) + 1));
  return long_table;
}

// The bytes of a plain long-field file holding these sites.
inline std::string LongTableBytes(const sites::LongTable& table) {
  std::string bytes;
  sites::SerializeLongTable(table, &bytes);
  return bytes;
}
inline std::string LongTableBytes(const std::vector<SiteFields>& table) {
  return LongTableBytes(MakeLongTable(table));
}

// Sites a DOS record cannot keep: a CJK name, a name whose accent is a
// combining mark with no precomposed form, an emoji, a Cyrillic password
// and one site with every field at its limit.
inline std::vector<SiteFields> TodaysLongSites() {
  return {
      {"\xe6\x9d\xb1\xe4\xba\xac\xe3\x82\xbf\xe3\x83\xaf\xe3\x83\xbc",  // 東京タワー
       "https://\xe4\xbe\x8b\xe3\x81\x88.jp/", "Web", "taro@example.jp", "Zq8#tLw2!pVx9$mRk4&nYc7",
       ""},
      {"Se\xc3\xb1or q\xcc\x83 Caf\xc3\xa9", "https://cafe.example/", "", "", "", ""},  // q̃
      {"\xf0\x9f\x91\x8d Thumbs", "https://thumbs.example/", "", "",
       "\xd0\x9f\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c#2026!ok", ""},  // Пароль#2026!ok
      {Repeated("\xc3\xa9", 255), "https://long.example/" + Repeated("p", 2048 - 21),
       Repeated("t", 64), Repeated("u", 255), Repeated("\xe5\xaf\x86", 255),  // 密
       Repeated("c", 1024)},
  };
}

// Sites in the scripts the long layout is for: CJK, a combining mark (given
// in NFD, kept in NFC), emoji, German and French letters that fold to other
// lengths or lose their accents, and an address at the layout's limit.
inline std::vector<std::vector<std::string>> ManyScriptSites() {
  return {
      {"東京の銀行", "https://bank.example.jp", "金融", "山田太郎", "パスワード"},
      {"E\xCC\x81"
       "cole Normale",
       "https://ecole.example.fr", "school", "élève", "", "café"},
      {"Pizza \xF0\x9F\x8D\x95 place", "https://pizza.example", "food", "", "", "🍕🍕"},
      {"Straße und Weg", "https://strasse.example.de", "Karte", "jürgen", "geheim"},
      {"Plain ASCII",
       "https://example.com/" + Repeated("a", sites::LongFieldLimit(sites::Field::kAddress) - 20),
       "", "user@example.org", "correct-horse-battery-staple"},
  };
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

}  // namespace testing_support
