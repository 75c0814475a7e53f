// Long fields in listing columns, against the screen's own layout: for
// texts mixed from every kind of character a terminal lays out differently,
// the column holds the longest run of whole graphemes from the start that
// the screen would show in that many cells, padded with spaces; on paper
// the same columns, and never a control byte.
#include "listing/column_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/unicode_text.h"
#include "toolkit/screen/cell_text.h"

namespace listing {
namespace {

// Pieces a text is made of: plain ASCII, a precomposed letter, a base
// with a mark that has no precomposed form, marks on marks, a lone mark,
// wide CJK, Hangul, emoji alone, joined and as a flag, an Indic cluster
// with a spacing mark, characters CP437 has or shows for control bytes,
// and control and stray bytes.
const std::vector<std::string> kPieces = {
    "a",
    "Z",
    " ",
    "&",
    "\xc3\xa9",                                          // é
    "q\xcc\x83",                                         // q̃
    "x\xcc\xa3\xcc\x81",                                 // x with two marks
    "\xcc\x81",                                          // a mark alone
    "\xe6\xbc\xa2",                                      // 漢
    "\xed\x95\x9c",                                      // 한
    "\xf0\x9f\x91\x8d",                                  // 👍
    "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9",      // 👨‍👩
    "\xf0\x9f\x87\xaf\xf0\x9f\x87\xb5",                  // 🇯🇵
    "\xe0\xa4\x95\xe0\xa5\x8d\xe0\xa4\xb7\xe0\xa4\xbf",  // क्षि
    "\xc2\xbd",                                          // ½
    "\xe2\x86\x90",                                      // ←, CP437's picture of ESC
    "\xd0\x96",                                          // Ж
    // No long field holds these, but a column takes any bytes.
    "\x01",
    "\x7f",
    "\xff",
};

// The longest start of `text` that ends between two graphemes and takes at
// most `columns` cells on the screen.
std::string LongestFittingStart(const std::string& text, size_t columns) {
  const std::u32string chars = platform::DecodeUtf8(text);
  std::string best;
  for (const size_t bound : platform::GraphemeBoundaries(chars)) {
    const std::string start = platform::EncodeUtf8(std::u32string_view(chars).substr(0, bound));
    if (static_cast<size_t>(tk::Utf8CellWidth(start)) > columns) break;
    best = start;
  }
  return best;
}

TEST(ColumnText, MatchesTheScreenLayoutForMixedTexts) {
  std::mt19937 random(2026);
  std::uniform_int_distribution<size_t> piece(0, kPieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 40);
  for (int round = 0; round < 1500; ++round) {
    std::string text;
    for (int i = length(random); i > 0; --i) text += kPieces[piece(random)];
    text = platform::NormalizeNfc(text);
    for (const size_t columns : {size_t{0}, size_t{1}, size_t{2}, size_t{7}, size_t{32}}) {
      SCOPED_TRACE(testing::Message() << "text \"" << text << "\", " << columns << " columns");
      const std::string start = LongestFittingStart(text, columns);
      std::string column;
      AppendUtf8Column(text, columns, column);
      ASSERT_EQ(column.substr(0, start.size()), start);
      ASSERT_EQ(column.find_first_not_of(' ', start.size()), std::string::npos);
      ASSERT_EQ(static_cast<size_t>(tk::Utf8CellWidth(column)), columns);

      std::string paper;
      AppendPrinterColumn(text, columns, paper);
      ASSERT_EQ(paper.size(), columns);
      for (const char byte : paper)
        ASSERT_TRUE(static_cast<uint8_t>(byte) >= 0x20 && byte != 0x7F) << int{byte};
    }
  }
}

TEST(ColumnText, PrinterTextIsTheWholeTextWithoutPadding) {
  std::string out;
  AppendPrinterText("Caf\xc3\xa9 \xe6\xbc\xa2 \xd0\x96!", out);
  EXPECT_EQ(out, "Caf\x82 ?  ?!");
}

}  // namespace
}  // namespace listing
