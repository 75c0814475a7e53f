// Test helpers: sites from their six field texts, and back.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "sites/site_record.h"

namespace sites::testing {

using FieldTexts = std::array<std::string, kFieldCount>;

inline SiteRecord MakeSite(const FieldTexts& texts) {
  SiteRecord site;
  for (size_t i = 0; i < kAllFields.size(); ++i) site.StoreField(kAllFields[i], texts[i]);
  return site;
}

inline FieldTexts TextsOf(const SiteRecord& site) {
  FieldTexts texts;
  for (size_t i = 0; i < kAllFields.size(); ++i) texts[i] = site.TrimmedField(kAllFields[i]);
  return texts;
}

// Byte strings that may hold NUL: std::string(s) from a literal would stop
// at the first one.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

}  // namespace sites::testing
