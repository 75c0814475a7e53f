#include "listing/html_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace listing {
namespace {

using namespace std::string_view_literals;

struct HtmlCase {
  std::string_view cp437;
  std::string_view html;
};

class HtmlTextTest : public testing::TestWithParam<HtmlCase> {};

TEST_P(HtmlTextTest, EscapesMarkupAndNonAscii) {
  EXPECT_EQ(HtmlText(GetParam().cp437), GetParam().html);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HtmlTextTest,
    testing::Values(HtmlCase{"", ""}, HtmlCase{"plain text 123", "plain text 123"},
                    // Markup characters.
                    HtmlCase{"&", "&amp;"}, HtmlCase{"<b>", "&lt;b&gt;"},
                    HtmlCase{"\"q\"", "&quot;q&quot;"}, HtmlCase{"&amp;", "&amp;amp;"},
                    HtmlCase{"it's", "it's"}, HtmlCase{"a=1&b=2", "a=1&amp;b=2"},
                    // Bytes 128..255 as their CP437 characters.
                    HtmlCase{"Caf\x82", "Caf&#233;"}, HtmlCase{"\x80", "&#199;"},
                    HtmlCase{"\x9B", "&#162;"}, HtmlCase{"\xE1", "&#223;"},
                    HtmlCase{"\xC4\xCD", "&#9472;&#9552;"}, HtmlCase{"\xFF", "&#160;"},
                    // Control bytes as the pictures the screen shows.
                    HtmlCase{"\x01", "&#9786;"}, HtmlCase{"a\tb", "a&#9675;b"},
                    HtmlCase{"\r\n", "&#9834;&#9689;"}, HtmlCase{"\x1F", "&#9660;"},
                    HtmlCase{"\x7F", "&#8962;"}, HtmlCase{"x\0y"sv, "x&#32;y"},
                    // Printable ASCII at both ends of its range stays.
                    HtmlCase{" ~", " ~"}));

// Whatever is stored, the page gets no byte outside printable ASCII.
TEST(HtmlText, EveryByteBecomesPrintableAscii) {
  for (int b = 0; b < 256; ++b) {
    const std::string out = HtmlText(std::string(1, static_cast<char>(b)));
    for (char c : out) {
      EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << b;
    }
  }
}

// A text's page text is its bytes' page texts one after the other, whatever
// its length and wherever a byte that needs a reference stands: texts of
// every length up to 40 with each byte value at each place in plain text.
TEST(HtmlText, AnyByteAnywhereIsEscapedAsOnItsOwn) {
  for (size_t length = 1; length <= 40; ++length) {
    for (size_t place = 0; place < length; ++place) {
      for (int b = 0; b < 256; ++b) {
        std::string text(length, 'x');
        text[place] = static_cast<char>(b);
        const std::string expected = std::string(place, 'x') +
                                     HtmlText(std::string(1, static_cast<char>(b))) +
                                     std::string(length - place - 1, 'x');
        ASSERT_EQ(HtmlText(text), expected)
            << "length " << length << ", byte " << b << " at " << place;
      }
    }
  }
}

}  // namespace
}  // namespace listing
