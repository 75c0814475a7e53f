// The order of a long-field table: names folded without case and accents,
// then by code point, then as the table had them.
#include "sites/long_layout/long_sort_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory_resource>
#include <random>
#include <string>
#include <vector>

#include "platform/unicode_text.h"

namespace sites {
namespace {

// Checks the order SortLongSites gives a table against orders found another way: lists written by
// hand, a plain stable sort of indices, and the permutation from LongSortOrder. Names become sites
// whose address holds "#" and the starting index, and sorted sites are read back as name plus that
// tag, so two equal names that change places show up as a failure. The id byte set from the index
// wraps past 255, so in the larger tables it is the tag, not the id, that tells sites apart.
std::vector<LongSite> Named(const std::vector<std::string>& names) {
  std::vector<LongSite> sites;
  for (size_t i = 0; i < names.size(); ++i) {
    LongSite site;
    site.id[0] = static_cast<uint8_t>(i + 1);
    site.Text(Field::kSiteName) = names[i];
    site.Text(Field::kAddress) = "#" + std::to_string(i);  // tells equal names apart
    sites.push_back(site);
  }
  return sites;
}

std::vector<std::string> Sorted(const std::vector<std::string>& names) {
  std::vector<LongSite> sites = Named(names);
  SortLongSites(sites, std::pmr::new_delete_resource());
  std::vector<std::string> out;
  for (const LongSite& site : sites) {
    out.push_back(site.Text(Field::kSiteName) + site.Text(Field::kAddress));
  }
  return out;
}

TEST(LongSortOrderTest, NamesGoByTheirFoldThenByCodePointThenByTheirPlace) {
  struct Case {
    const char* what;
    std::vector<std::string> before;
    std::vector<std::string> after;  // name and its place before, "#n"
  };
  // In the first case all four names fold to "emile", so their bytes decide: 'E' (0x45) comes
  // before 'e' (0x65), which comes before the 0xc3 that starts é, and "EMILE" goes ahead of
  // "Emile" because 'M' is below 'm'. The sharp s literals are split before their last "e" because
  // a hex escape takes in every hex digit that follows it.
  const std::vector<Case> cases = {
      {"case and accents fold alike; capitals first among them",
       {"\xc3\xa9mile", "emile", "Emile", "EMILE"},  // émile
       {"EMILE#3", "Emile#2", "emile#1", "\xc3\xa9mile#0"}},
      {"an accented first letter sorts with its letter, not after z",
       {"zebra", "\xc3\x84rger", "apple"},  // Ärger
       {"apple#2", "\xc3\x84rger#1", "zebra#0"}},
      {"sharp s folds to ss",
       {"strasse",
        "Stra\xc3\x9f"
        "e",
        "STRASSE", "Strassf", "Strasse"},  // Straße
       {"STRASSE#2", "Strasse#4",
        "Stra\xc3\x9f"
        "e#1",
        "strasse#0", "Strassf#3"}},
      {"Greek and Cyrillic fold too",
       {"\xce\xb2\xce\xae\xcf\x84\xce\xb1", "\xce\x91\xce\xbb\xcf\x86\xce\xb1",  // βήτα Αλφα
        "\xd0\xb1", "\xd0\x90"},                                                 // б А
       {"\xce\x91\xce\xbb\xcf\x86\xce\xb1#1", "\xce\xb2\xce\xae\xcf\x84\xce\xb1#0", "\xd0\x90#3",
        "\xd0\xb1#2"}},
      {"CJK and emoji by code point, after Latin",
       {"\xf0\x9f\x8d\x95", "\xe6\x9d\xb1\xe4\xba\xac", "\xe5\xa4\xa7\xe9\x98\xaa", "zz"},
       // 🍕 東京 大阪
       {"zz#3", "\xe5\xa4\xa7\xe9\x98\xaa#2", "\xe6\x9d\xb1\xe4\xba\xac#1", "\xf0\x9f\x8d\x95#0"}},
      {"the same name keeps the table's order",
       {"same", "other", "same", "same"},
       {"other#1", "same#0", "same#2", "same#3"}},
      {"an empty name first, a prefix before its longer names",
       {"ab", "abc", "", "a"},
       {"#2", "a#3", "ab#0", "abc#1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Sorted(c.before), c.after);
  }
}

// Long names alike for many bytes, in every case and with accents, CJK
// and emoji among them: the order is the one a plain stable sort on the
// library's fold and then the name gives.
TEST(LongSortOrderTest, LongNamesAlikeForManyBytesGoAsTheirWholeFoldsDo) {
  static const char* const kPieces[] = {
      "northwind ", "Northwind ", "NORTHWIND ", "credit union", "Credit",       "\xc3\xa9",
      "E",          "e",          "\xc3\x9f",   "ss",           "\xe6\xbc\xa2", "\xf0\x9f\x8d\x95",
      " ",          "z"};
  // The fixed seed gives the same 600 names on every run, so a failure can be repeated.
  std::mt19937 random(20270103);
  std::vector<std::string> names;
  for (int i = 0; i < 600; ++i) {
    std::string name;
    for (size_t n = 1 + random() % 5; n > 0; --n) name += kPieces[random() % std::size(kPieces)];
    names.push_back(name);
  }
  std::vector<size_t> expected(names.size());
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = i;
  // Indices are sorted rather than names, so that each keeps its starting place for the "#n" tag
  // below. Indices of equal names compare as neither less, and the stable sort then leaves them in
  // table order, the third rule of the sort.
  std::stable_sort(expected.begin(), expected.end(), [&](size_t a, size_t b) {
    const std::string fa = platform::CaseFold(names[a], true);
    const std::string fb = platform::CaseFold(names[b], true);
    if (fa != fb) return fa < fb;
    return names[a] < names[b];
  });
  std::vector<std::string> wanted;
  for (const size_t i : expected) wanted.push_back(names[i] + "#" + std::to_string(i));
  EXPECT_EQ(Sorted(names), wanted);
}

TEST(LongSortOrderTest, SitesMoveWholeAndATableInOrderIsLeftAsItIs) {
  std::vector<LongSite> sites = Named({"b", "c", "a"});
  for (LongSite& site : sites) site.Text(Field::kPassword) = "pw of " + site.Text(Field::kSiteName);
  // Gives the site named "c" a value outside its text fields, which must travel with it from place
  // 1 to place 2.
  sites[1].created = 7;
  const std::vector<LongSite> before = sites;
  ASSERT_TRUE(SortLongSites(sites, std::pmr::new_delete_resource()));
  ASSERT_EQ(sites.size(), 3u);
  EXPECT_EQ(sites[0], before[2]);
  EXPECT_EQ(sites[1], before[0]);
  EXPECT_EQ(sites[2], before[1]);
  const std::vector<LongSite> sorted = sites;
  // The sort returns true when it moved sites and false when the table was in order already, which
  // is the case on this second call.
  EXPECT_FALSE(SortLongSites(sites, std::pmr::new_delete_resource()));
  EXPECT_EQ(sites, sorted);

  // Many cycles of every length: the sites end where the order puts them.
  std::vector<std::string> names;
  uint32_t x = 2026;
  for (int i = 0; i < 500; ++i) {
    x = x * 1103515245u + 12345u;
    // Seven letters and thirteen numbers allow at most 91 different names for 500 sites, so many
    // are equal and the order among equals is tested too.
    names.push_back(std::string(1, static_cast<char>('a' + (x >> 16) % 7)) + "Ã©" +
                    std::to_string((x >> 8) % 13));
  }
  std::vector<LongSite> many = Named(names);
  // Must be taken before the sort, while its indices still refer to the unsorted table: order[k]
  // is the old index of the site that belongs at place k.
  const std::vector<uint32_t> order = LongSortOrder(many, std::pmr::new_delete_resource());
  std::vector<LongSite> expected;
  for (const uint32_t i : order) expected.push_back(many[i]);
  ASSERT_TRUE(SortLongSites(many, std::pmr::new_delete_resource()));
  EXPECT_EQ(many, expected);
}

}  // namespace
}  // namespace sites
