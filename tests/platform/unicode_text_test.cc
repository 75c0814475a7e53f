// The Unicode helpers on the cases the fields and the screen depend on.
#include "platform/unicode_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TEST(UnicodeTextTest, DecodingKeepsEveryValidCharacterAndReplacesEachBadByte) {
  EXPECT_EQ(DecodeUtf8("a\u00e9\u4e2d\U0001F600"), U"a\u00e9\u4e2d\U0001F600");
  EXPECT_EQ(DecodeUtf8("a\xff\xc3"
                       "b\xe4\xb8"),
            U"a\uFFFD\uFFFDb\uFFFD\uFFFD");
  EXPECT_EQ(EncodeUtf8(U"\u00e9\U0001F600"), "\u00e9\U0001F600");
  EXPECT_EQ(NormalizeNfc(std::string("e\u0301 A\u030a q\u0303")), "\u00e9 \u00c5 q\u0303");
  EXPECT_EQ(NormalizeNfc(std::string("x\xff")), "x\uFFFD");
}

TEST(UnicodeTextTest, WidthsAndGraphemes) {
  EXPECT_EQ(CharWidth(U'a'), 1);
  EXPECT_EQ(CharWidth(U'\u4e2d'), 2);
  EXPECT_EQ(CharWidth(U'\U0001F600'), 2);
  EXPECT_EQ(CharWidth(U'\u0301'), 0);
  EXPECT_EQ(CharWidth(U'\x1b'), 1) << "a control is shown as a picture, one cell";
  EXPECT_TRUE(IsControlChar(U'\x1b'));
  EXPECT_TRUE(IsControlChar(U'\x85'));
  EXPECT_FALSE(IsControlChar(U'\u200d'));

  struct Case {
    const char* what;
    std::u32string text;
    std::vector<size_t> bounds;
  };
  const Case cases[] = {
      {"empty", U"", {0}},
      {"letters", U"ab", {0, 1, 2}},
      {"marks stay with their letter", U"q\u0303\u0323r", {0, 3, 4}},
      {"two flags", U"\U0001F1F5\U0001F1F1\U0001F1E9\U0001F1EA", {0, 2, 4}},
      {"emoji joined by ZWJ", U"\U0001F468\u200D\U0001F469x", {0, 3, 4}},
      {"CR LF is one", U"a\r\nb", {0, 1, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GraphemeBoundaries(c.text), c.bounds);
  }
}

TEST(UnicodeTextTest, CaseFoldingIgnoresCaseAndOnRequestAccents) {
  EXPECT_EQ(CaseFold("Stra\u00dfe"), CaseFold("STRASSE"));
  EXPECT_EQ(CaseFold("\u0412\u041a\u043e\u043d\u0442\u0430\u043a\u0442\u0435"),
            CaseFold("\u0432\u043a\u043e\u043d\u0442\u0430\u043a\u0442\u0435"));
  EXPECT_NE(CaseFold("caf\u00e9"), CaseFold("CAFE"));
  EXPECT_EQ(CaseFold("caf\u00e9", true), CaseFold("CAFE", true));
  EXPECT_EQ(CaseFold("Cafe\u0301", true), "cafe");
}

}  // namespace
}  // namespace platform
