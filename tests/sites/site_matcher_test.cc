// The case-blind test the search and the site list's filter share: the DOS
// rules exactly as they always were, and the long layout's accent-blind
// case folding of UTF-8 text.
#include "sites/site_matcher.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"
#include "platform/unicode_text.h"

namespace {

using sites::Layout;
using sites::TextMatcher;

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
