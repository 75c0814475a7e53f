// Long-field data files for tests: sites with today's credentials (CJK,
// combining marks, emoji, fields at their limits) as a long table and as the
// bytes of a long-field file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sites/long_table.h"
#include "support/sites/site_file_fixture.h"

namespace testing_support {

// `unit` (UTF-8) `count` times over.
inline std::string Repeated(std::string_view unit, size_t count) {
  std::string text;
  text.reserve(unit.size() * count);
  for (size_t i = 0; i < count; ++i) text += unit;
  return text;
}

// A long site of six UTF-8 fields in NFC (missing ones empty); its id is
// `seed` in every byte, its times fixed.
inline sites::LongSite MakeLongSite(const SiteFields& fields, uint8_t seed) {
  sites::LongSite site;
  site.id.fill(seed);
  site.created = 1'700'000'000'000'000'000;
  site.changed = site.created + seed;
  for (size_t i = 0; i < fields.size() && i < site.fields.size(); ++i) site.fields[i] = fields[i];
  return site;
}

inline sites::LongTable MakeLongTable(const std::vector<SiteFields>& table) {
  sites::LongTable long_table;
  for (size_t i = 0; i < table.size(); ++i)
    long_table.sites.push_back(MakeLongSite(table[i], static_cast<uint8_t>(i + 1)));
  return long_table;
}

// The bytes of a plain long-field file holding these sites.
inline std::string LongTableBytes(const std::vector<SiteFields>& table) {
  std::string bytes;
  sites::SerializeLongTable(MakeLongTable(table), &bytes);
  return bytes;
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

}  // namespace testing_support
