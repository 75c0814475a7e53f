// The screen model's cells for UTF-8 text: what each kind of character
// becomes, how the rows read back as UTF-8 and as CP437, and the cut mark of
// a field too long for its cells.
#include "toolkit/screen/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/screen/cell_text.h"
#include "toolkit/screen/window.h"

namespace tk {
namespace {

TEST(ScreenUtf8Test, TextReadsBackAsItWasWrittenAndTakesItsCells) {
  struct Case {
    const char* what;
    std::string utf8;
    int cells;
    std::string shown_utf8;  // the row from the text's first cell, that many cells
    std::string shown_cp437;
  };
  const Case cases[] = {
      {"ASCII", "abc", 3, "abc", "abc"},
      {"accents CP437 has are its bytes", "caf\u00e9", 4, "caf\u00e9", "caf\x82"},
      {"box drawing is its byte", "\u2554\u2550", 2, "\u2554\u2550", "\xC9\xCD"},
      {"Cyrillic", "\u0412\u041a", 2, "\u0412\u041a", "??"},
      {"CJK takes two cells each", "\u4e2d\u6587x", 5, "\u4e2d\u6587x", "? ? x"},
      {"an emoji takes two cells", "\U0001F600!", 3, "\U0001F600!", "? !"},
      {"a decomposed accent is composed (NFC)", "e\u0301t\u00e9", 3, "\u00e9t\u00e9", "\x82t\x82"},
      {"a mark with no composed form stays on its letter", "q\u0303r", 2, "q\u0303r", "qr"},
      {"a mark at the start sits on a space", "\u0301a", 2, " \u0301a", " a"},
      {"controls never reach a cell", "a\x01\x1b[2Jb", 7, "a\uFFFD\uFFFD[2Jb", "a??[2Jb"},
      {"emoji joined by ZWJ take their own cells, the joiner rides on the first",
       "\U0001F468\u200D\U0001F469x", 5, "\U0001F468\u200D\U0001F469x", "? ? x"},
      {"a vowel sign of no width stays on its consonant", "\u0915\u093f", 1, "\u0915\u093f", "?"},
      {"invalid UTF-8 shows the replacement",
       "a\xff"
       "b",
       3, "a\uFFFDb", "a?b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen screen;
    EXPECT_EQ(screen.PutUtf8(3, 10, c.utf8, 0x1F), c.cells);
    EXPECT_EQ(screen.Utf8At(3, 10, c.cells), c.shown_utf8);
    EXPECT_EQ(screen.TextAt(3, 10, c.cells), c.shown_cp437);
    EXPECT_EQ(screen.At(3, 10 + c.cells).ch, ' ') << "nothing written past the text";
    EXPECT_EQ(screen.At(3, 10).attr, 0x1F);
  }
}

TEST(ScreenUtf8Test, ACharacterWithACp437FormIsTheSameCellWhicheverWayItCame) {
  Screen bytes;
  Screen text;
  bytes.Put(0, 0, "\x82\xC4\x01", 0x07);
  text.PutUtf8(0, 0, "\u00e9\u2500\u263a", 0x07);
  EXPECT_EQ(bytes, text);
  EXPECT_EQ(text.At(0, 0).ch, 0x82);
  EXPECT_EQ(bytes.RowUtf8(0).substr(0, 8), "\u00e9\u2500\u263a");
}

TEST(ScreenUtf8Test, WideCharactersAtTheEdgeOrHalvedShowAsBlanks) {
  Screen screen;
  // At the right edge a wide character has no room for its second cell.
  EXPECT_EQ(screen.PutUtf8(0, 78, "a\u4e2d", 0x07), 2);
  EXPECT_EQ(screen.At(0, 79).ch, ' ');
  EXPECT_EQ(screen.At(0, 79).part, CellPart::kWhole);
  // A limit of cells cuts the same way.
  EXPECT_EQ(screen.PutUtf8(1, 0, "\u4e2d\u6587", 0x07, 3), 3);
  EXPECT_EQ(screen.Utf8At(1, 0, 3), "\u4e2d ");
  // A narrow character written over either half leaves the other as a blank.
  screen.PutUtf8(2, 0, "\u4e2d\u6587", 0x07);
  screen.Put(2, 1, "x", 0x07);
  screen.Put(2, 2, "y", 0x07);
  EXPECT_EQ(screen.Utf8At(2, 0, 4), " xy ");
  EXPECT_EQ(screen.ToUtf8().substr(0, 80), std::string(78, ' ') + "a ");
}

TEST(ScreenUtf8Test, FittedTextEndsInTheCutMarkOnlyWhenCut) {
  struct Case {
    const char* what;
    std::string utf8;
    int width;
    std::string expected;  // UTF-8 of the cells
  };
  const Case cases[] = {
      {"short text is padded", "ab", 5, "ab   "},
      {"text of the exact width is whole", "abcde", 5, "abcde"},
      {"longer text ends in the mark", "abcdefg", 5, "abcd\u25ba"},
      {"a wide character under the mark leaves a blank", "abc\u4e2d\u6587", 5, "abc \u25ba"},
      {"wide characters that fit before the mark stay", "\u4e2d\u6587\u5b57", 5,
       "\u4e2d\u6587\u25ba"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Cell> cells = FittedUtf8Cells(c.utf8, c.width, 0x07);
    ASSERT_EQ(static_cast<int>(cells.size()), c.width);
    Screen screen;
    screen.PutCells(0, 0, cells);
    EXPECT_EQ(screen.Utf8At(0, 0, c.width), c.expected);
  }
  EXPECT_EQ(FittedCp437("abcdefg", 5), "abcd\x10");
  EXPECT_EQ(FittedCp437("ab", 5), "ab   ");
}

TEST(ScreenUtf8Test, AWindowCutsFittedTextAtItsFieldAndItsEdge) {
  Window window(3, 10, "", WindowStyle{});
  window.MoveTo(0, 0);
  window.WriteFittedUtf8(1, 2, 6, "\u041a\u0438\u0440\u0438\u043b\u043b\u0438\u0446\u0430");
  window.WriteUtf8(2, 8, "\u4e2d\u6587");  // the edge halves the second
  window.WriteFittedCp437(3, 1, 4, "long text");
  Screen screen;
  window.Draw(screen);
  EXPECT_EQ(screen.Utf8At(window.top() + 1, window.left() + 2, 8),
            "\u041a\u0438\u0440\u0438\u043b\u25ba  ");
  EXPECT_EQ(screen.Utf8At(window.top() + 2, window.left() + 8, 4), "\u4e2d \u2502");
  EXPECT_EQ(screen.TextAt(window.top() + 3, window.left() + 1, 4), "lon\x10");
}

}  // namespace
}  // namespace tk
