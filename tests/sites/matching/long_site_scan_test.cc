// The search's quick test over long sites: it may let a site through that
// does not match, never rule one out that does, and it rules out the sites
// whose texts, or their folds, do not hold the text.
#include "sites/matching/long_site_scan.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "platform/unicode_text.h"
#include "sites/long_layout/long_table.h"
#include "sites/matching/site_matcher.h"

namespace {

using sites::LongSiteScan;

std::string TextsOf(const std::array<std::string, sites::kFieldCount>& fields) {
  std::string run;
  for (const std::string& field : fields) run += field;
  return run;
}

TEST(LongSiteScanTest, RulesOutSitesOfAsciiAndCharactersThatFoldToThemselves) {
  struct Case {
    const char* needle;
    const char* texts;
    bool may_match;
  };
  const Case cases[] = {
      {"kestrelq", "Acme BankKestrelQ vault key", true},
      {"kestrelq", "Acme Bankhttps://acme.example", false},
      {"kestrelq", "Acme Bank \xE6\xBC\xA2\xE5\xAD\x97 notes", false},  // CJK folds to itself
      {"kestrelq", "\xE6\xBC\xA2KESTRELQ\xE5\xAD\x97", true},
      {"kestrelq", "\xED\x95\x9C\xEA\xB8\x80 kestrel", false},  // Hangul syllables
      // ö and ß fold to ASCII: the site's fold decides
      {"kestrelq",
       "Gr\xC3\xB6\xC3\x9F"
       "e",
       false},
      {"grosse",
       "Gr\xC3\xB6\xC3\x9F"
       "e",
       true},
      {"q", "q\xCC\xA3", true},  // a mark is dropped
      {"ab",
       "a\xCC\xA3"
       "b",
       true},
      {"strasse",
       "Stra\xC3\x9F"
       "e",
       true},
      {"e", "caf\xC3\xA9", true},
      {"@", "anna@smith.net", true},
      {"@", "anna.smith", false},
      {"q", "", false},
  };
  for (const Case& c : cases) {
    const sites::TextMatcher matcher(sites::Layout::kLong, c.needle);
    const LongSiteScan scan(matcher);
    ASSERT_TRUE(scan.usable());
    EXPECT_EQ(scan.MayMatch(c.texts), c.may_match) << c.needle << " in " << c.texts;
  }
  // A needle with more than ASCII is left to the exact test.
  const sites::TextMatcher cjk(sites::Layout::kLong, "\xE6\xBC\xA2");
  const LongSiteScan wide(cjk);
  EXPECT_FALSE(wide.usable());
  EXPECT_TRUE(wide.MayMatch("Acme"));
  const sites::TextMatcher nothing(sites::Layout::kLong, "");
  EXPECT_FALSE(LongSiteScan(nothing).usable());
}

TEST(LongSiteScanTest, EveryCharacterFoldsToItselfExactlyWhenTheLibrarySaysSo) {
  for (char32_t ch = 0x80; ch < 0x30000; ++ch) {
    if (ch >= 0xD800 && ch <= 0xDFFF) continue;
    const std::string text = platform::EncodeUtf8(std::u32string(1, ch));
    if (sites::CharFoldsToItself(ch)) {
      ASSERT_EQ(platform::CaseFold(text, true), text) << std::hex << static_cast<uint32_t>(ch);
    }
  }
  EXPECT_TRUE(sites::CharFoldsToItself(U'\u6F22'));
  EXPECT_FALSE(sites::CharFoldsToItself(U'\u00E9'));  // é loses its accent
  EXPECT_FALSE(sites::CharFoldsToItself(U'\u0301'));  // a mark is dropped
  EXPECT_FALSE(sites::CharFoldsToItself(U'\u212A'));  // the Kelvin sign folds to k
}

// Random sites of the pieces where the rule could go wrong: no site whose
// field holds the needle (by the matcher) is ever ruled out.
TEST(LongSiteScanTest, NeverRulesOutASiteTheMatcherFindsTheNeedleIn) {
  // Every second site has only pieces that fold to themselves, so that the
  // test also rules sites out.
  static const char* const kPieces[] = {
      "a", "K", "s", "S", "e", "q", " ", "@", "kestrel", "KESTRELQ", "\xE6\xBC\xA2", "\xED\x95\x9C",
      "\xE1\x84\x80", "\xE1\x85\xA1", "\xF0\x9F\x98\x80",
      // folding to something else
      "\xCC\x81", "\xCC\xA3", "\xC3\x9F", "\xE2\x84\xAA", "\xC3\xA9", "\xEF\xAC\x81", "\xCE\xA3"};
  constexpr size_t kFoldingToThemselves = 15;
  const char* const kNeedles[] = {"kestrelq", "ss", "fi", "k", "ek", "e q", "@a"};
  std::mt19937 random(20270102);
  int ruled_out = 0;
  int found = 0;
  for (int round = 0; round < 4000; ++round) {
    std::array<std::string, sites::kFieldCount> fields;
    for (std::string& field : fields) {
      const size_t pieces = round % 2 == 0 ? kFoldingToThemselves : std::size(kPieces);
      for (size_t n = random() % 8; n > 0; --n) field += kPieces[random() % pieces];
    }
    const char* needle = kNeedles[random() % std::size(kNeedles)];
    const sites::TextMatcher matcher(sites::Layout::kLong, needle);
    bool any = false;
    for (const std::string& field : fields) any = any || matcher.FoundIn(field);
    const bool may = LongSiteScan(matcher).MayMatch(TextsOf(fields));
    if (any) {
      ASSERT_TRUE(may) << needle << " in " << TextsOf(fields);
      ++found;
    }
    if (!may) ++ruled_out;
  }
  EXPECT_GT(found, 200);
  EXPECT_GT(ruled_out, 200);
}

}  // namespace
