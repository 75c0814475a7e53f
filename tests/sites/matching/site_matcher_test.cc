// The case-blind test the search and the site list's filter share: the DOS
// rules exactly as they always were, and the long layout's accent-blind
// case folding of UTF-8 text.
#include "sites/matching/site_matcher.h"

#include <gtest/gtest.h>

#include <array>
#include <memory_resource>
#include <random>
#include <string>

#include "platform/cp437.h"
#include "platform/unicode_text.h"
#include "sites/long_layout/long_table.h"

namespace {

using sites::Layout;
using sites::TextMatcher;
using sites::TrimTrailingSpaces;

TEST(SiteMatcherTest, LongTextMatchesWithoutCaseOrAccents) {
  const struct {
    const char* wanted;
    const char* field;
    bool found;
  } cases[] = {
      {"ÉCOLE", "école normale", true},
      {"ecole", "École", true},  // accents dropped on both sides
      {"école", "ECOLE", true},
      {"e\xCC\x81"
       "cole",
       "école", true},  // typed in NFD, stored in NFC
      {"école",
       "e\xCC\x81"
       "cole",
       true},
      {"STRASSE", "Straße", true},  // full folding: ß is ss
      {"straße", "STRASSE", true},
      {"銀行", "東京の銀行", true},
      {"東京の銀行x", "東京の銀行", false},
      {"🍕", "Pizza 🍕 place", true},
      {"ΑΘΗΝΑ", "Αθήνα", true},
      {"пароль", "ПАРОЛЬ#2026", true},
      {"name  ", "my name", true},  // the wanted text's trailing spaces go
      {"ecoles", "école", false},
      {"é", "", false},
      {"", "anything", true},  // nothing to look for is everywhere
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.wanted) + " in " + c.field);
    const TextMatcher matcher(Layout::kLong, c.wanted);
    EXPECT_EQ(matcher.FoundIn(c.field), c.found);
  }
}

TEST(SiteMatcherTest, DosTextKeepsItsOwnRules) {
  const struct {
    std::string wanted;
    std::string field;
    bool found;
  } cases[] = {
      {"MAIL", "webmail", true},
      {"\x82", "R\x90SUM\x90", true},  // é finds É: one of the seven letters
      {"E", "caf\x82", false},         // no accent is dropped
      {"\x83", "\xB6", false},         // â has no upper case in the table
      {"ab", "ab   ", true},           // the field's padding
      {"b ", "ab   ", true},           // the text's trailing space goes
      {" b", "ab", false},             // a leading one stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wanted + " in " + c.field);
    const TextMatcher matcher(Layout::kDos, c.wanted);
    EXPECT_EQ(matcher.FoundIn(c.field), c.found);
    EXPECT_EQ(sites::FieldContains(c.field, c.wanted), c.found);
  }
}

TEST(SiteMatcherTest, DosFoldIsTheCodePageUpperCaseForEveryByteAndLength) {
  // The word-at-a-time fold against the byte table, every byte value at
  // every place of texts of every length round a word's size.
  for (size_t size = 0; size <= 19; ++size) {
    for (int byte = 0; byte < 256; ++byte) {
      for (size_t at = 0; at < size; ++at) {
        std::string text(size, 'q');
        text[at] = static_cast<char>(byte);
        std::string folded = text;
        sites::FoldDosInPlace(folded.data(), folded.size());
        ASSERT_EQ(folded, platform::UpperCp437(text)) << size << " " << byte << " " << at;
      }
    }
  }
}

TEST(SiteMatcherTest, LongNeedleIsFoldedOnceAndAsciiFoldsAsTheLibraryDoes) {
  // The ASCII shortcut gives what the library's fold gives.
  std::string ascii;
  for (char c = 0x20; c < 0x7F; ++c) ascii += c;
  std::string folded;
  sites::AppendLongFold(ascii, folded);
  EXPECT_EQ(folded, platform::CaseFold(ascii, true));
  EXPECT_EQ(sites::FoldedNeedle(Layout::kLong, "ÉCOLE  "), "ecole");
  EXPECT_EQ(sites::FoldedNeedle(Layout::kDos, "caf\x82  "), "CAF\x90");
}

}  // namespace

// The shortcuts (ASCII lowered eight bytes at a time, a site's fields
// searched as one) against the library's fold of every field on its own,
// over random text made of the pieces where a shortcut could go wrong:
// ASCII beside combining marks, letters that fold to ASCII or to more than
// one character, the dotless and dotted i, the three sigmas.
class FoldAgainstLibraryTest : public ::testing::Test {
 protected:
  std::string RandomText(size_t pieces) {
    static const char* const kPieces[] = {"a",
                                          "Z",
                                          "k",
                                          "K",
                                          "s",
                                          "S",
                                          " ",
                                          "0",
                                          "~",
                                          "abcdefgh",
                                          "ABCDEFGHIJKLMNOP",
                                          "\xCC\x81",      // combining acute
                                          "\xCC\x88",      // combining diaeresis
                                          "\xC3\x9F",      // ß
                                          "\xE1\xBA\x9E",  // ẞ
                                          "\xE2\x84\xAA",  // Kelvin sign
                                          "\xC4\xB1",      // dotless i
                                          "\xC4\xB0",      // dotted capital I
                                          "\xCF\x83",
                                          "\xCF\x82",
                                          "\xCE\xA3",  // σ ς Σ
                                          "\xC3\xA9",
                                          "\xC3\x89",          // é É
                                          "\xEF\xAC\x81",      // ﬁ
                                          "\xE6\xBC\xA2",      // 漢
                                          "\xED\x95\x9C",      // 한, a Hangul syllable
                                          "\xE1\x84\x80",      // a leading Hangul jamo
                                          "\xE1\x85\xA1",      // a vowel jamo
                                          "\xE1\x86\xA8",      // a trailing jamo
                                          "\xCC\xA3",          // combining dot below
                                          "\xE2\x84\xAB",      // Angstrom sign
                                          "\xF0\x9F\x98\x80",  // an emoji
                                          "@",
                                          "[",
                                          "`",
                                          "{",
                                          "\x7F"};
    std::string text;
    for (size_t i = 0; i < pieces; ++i) text += kPieces[random_() % std::size(kPieces)];
    return text;
  }
  std::mt19937 random_{20270101};
};

TEST_F(FoldAgainstLibraryTest, EveryTextFoldsAsTheLibraryFoldsIt) {
  for (int round = 0; round < 3000; ++round) {
    const std::string text = RandomText(random_() % 40);
    std::string folded = "kept:";
    sites::AppendLongFold(text, folded);
    ASSERT_EQ(folded, "kept:" + platform::CaseFold(text, true)) << text;
    std::pmr::string in_memory;
    sites::AppendLongFold(text, in_memory);
    ASSERT_EQ(std::string(in_memory), platform::CaseFold(text, true)) << text;
  }
}

TEST_F(FoldAgainstLibraryTest, MatcherFindsWhatTheFullFoldOfEachFieldHolds) {
  int found = 0;
  for (int round = 0; round < 3000; ++round) {
    std::array<std::string, sites::kFieldCount> fields;
    for (std::string& field : fields) field = RandomText(random_() % 12);
    // Half the needles come from a field (the password's among them), the
    // rest are random; an ASCII one is upper-cased now and then.
    std::string needle = RandomText(1 + random_() % 3);
    if (round % 2 == 0) {
      const std::string& from = fields[random_() % fields.size()];
      if (!from.empty()) {
        const size_t at = random_() % from.size();
        needle = from.substr(at, 1 + random_() % 6);
      }
    }
    if (round % 3 == 0)
      for (char& c : needle)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (TrimTrailingSpaces(needle).empty()) continue;
    const std::string wanted = platform::CaseFold(TrimTrailingSpaces(needle), true);
    bool expected = false;
    const TextMatcher matcher(Layout::kLong, needle);
    for (int f = 0; f < sites::kFieldCount; ++f) {
      const bool holds = platform::CaseFold(fields[f], true).find(wanted) != std::string::npos;
      ASSERT_EQ(matcher.FoundIn(fields[f]), holds) << needle << " in " << fields[f];
      if (f != static_cast<int>(sites::Field::kPassword)) expected = expected || holds;
    }
    ASSERT_EQ(matcher.FoundInAnyButPassword(sites::ViewOf(fields)), expected)
        << needle << " in " << fields[0] << "|" << fields[1] << "|" << fields[2] << "|" << fields[3]
        << "|" << fields[5];
    // The same texts one after the other, as a site of the table's bytes.
    std::string run;
    for (const std::string& field : fields) run += field;
    std::array<std::string_view, sites::kFieldCount> in_run;
    for (size_t f = 0, at = 0; f < in_run.size(); at += fields[f].size(), ++f) {
      in_run[f] = std::string_view(run).substr(at, fields[f].size());
    }
    ASSERT_EQ(matcher.FoundInAnyButPassword(in_run), expected) << needle << " in " << run;
    found += expected ? 1 : 0;
  }
  // Both answers came up often enough to mean something.
  EXPECT_GT(found, 300);
  EXPECT_LT(found, 2700);
}

TEST(SiteMatcherTest, NoMatchRunsFromOneFieldIntoTheNext) {
  std::array<std::string, sites::kFieldCount> fields = {"North", "wind.example", "", "", "", ""};
  EXPECT_FALSE(
      TextMatcher(Layout::kLong, "northwind").FoundInAnyButPassword(sites::ViewOf(fields)));
  EXPECT_TRUE(TextMatcher(Layout::kLong, "WIND.ex").FoundInAnyButPassword(sites::ViewOf(fields)));
  fields[4] = "Secret";
  EXPECT_FALSE(TextMatcher(Layout::kLong, "secret").FoundInAnyButPassword(sites::ViewOf(fields)));
  // And where the texts lie one after the other.
  const std::string run = "Northwind.example";
  std::array<std::string_view, sites::kFieldCount> in_run = {std::string_view(run).substr(0, 5),
                                                             std::string_view(run).substr(5)};
  for (size_t f = 2; f < in_run.size(); ++f) in_run[f] = std::string_view(run).substr(run.size());
  EXPECT_FALSE(TextMatcher(Layout::kLong, "northwind").FoundInAnyButPassword(in_run));
  EXPECT_TRUE(TextMatcher(Layout::kLong, "wind.EX").FoundInAnyButPassword(in_run));
  fields[1] =
      "Stra\xC3\x9F"
      "e";  // Straße, not ASCII
  EXPECT_TRUE(TextMatcher(Layout::kLong, "STRASSE").FoundInAnyButPassword(sites::ViewOf(fields)));
  EXPECT_FALSE(TextMatcher(Layout::kLong, "northstr").FoundInAnyButPassword(sites::ViewOf(fields)));
}
