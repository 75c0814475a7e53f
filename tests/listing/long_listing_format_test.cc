// The lines of a long-field file's sites in each listing format: the text
// file and the printer cut by the width the text takes on a terminal, never
// inside a character or between a base and its mark; the printer in code
// page 437; the HTML page whole in UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/listing_format.h"
#include "support/long_table_fixture.h"

namespace listing {
namespace {

using testing_support::Repeated;

std::string Spaces(size_t n) { return std::string(n, ' '); }

const std::string kKanji = "\xe6\xbc\xa2";       // 漢, two columns
const std::string kQTilde = "q\xcc\x83";         // q̃: no precomposed form
const std::string kThumbs = "\xf0\x9f\x91\x8d";  // 👍, two columns
const std::string kTower = "\xe6\x9d\xb1\xe4\xba\xac\xe3\x82\xbf\xe3\x83\xaf\xe3\x83\xbc";
const std::string kETilde = "\xc3\xa9";                                            // é
const std::string kCyrillic = "\xd0\x9f\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c";  // Пароль

struct ColumnCase {
  const char* label;
  std::string name;
  std::string column;  // the 32 columns the text file gives the name
};

TEST(LongListingFormat, TextFileCutsTheNameByDisplayWidth) {
  const std::vector<ColumnCase> cases = {
      {"ASCII", "Alpha", "Alpha" + Spaces(27)},
      {"CJK, short", kTower, kTower + Spaces(22)},
      {"a wide character fits exactly", Repeated("a", 30) + kKanji, Repeated("a", 30) + kKanji},
      {"a wide character that would straddle the edge is left out",
       Repeated("a", 31) + kKanji + "b", Repeated("a", 31) + " "},
      {"the last column's mark stays with its base", Repeated("a", 31) + kQTilde + "x",
       Repeated("a", 31) + kQTilde},
      {"a base past the edge takes its mark with it", Repeated("a", 32) + kQTilde,
       Repeated("a", 32)},
      {"emoji", Repeated(kThumbs, 20), Repeated(kThumbs, 16)},
      {"a field at its limit", Repeated(kETilde, 255), Repeated(kETilde, 32)},
  };
  for (const ColumnCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(LongListingLine(ListingFormat::kTextFile, c.name, "http://x/", PrintWidths{}),
              c.column + "http://x/" + Spaces(51) + "\r\n");
  }
  const std::string address = "https://long.example/" + Repeated("p", 2048 - 21);
  EXPECT_EQ(LongListingLine(ListingFormat::kTextFile, "", address, PrintWidths{}),
            Spaces(32) + address.substr(0, 60) + "\r\n");
}

struct PrinterCase {
  const char* label;
  std::string name;
  std::string column;  // the default 25 columns, in code page 437
};

TEST(LongListingFormat, PrinterTakesCodePage437WithQuestionMarksForTheRest) {
  const std::vector<PrinterCase> cases = {
      {"ASCII", "Alpha", "Alpha" + Spaces(20)},
      {"Latin letters the code page has", "Caf" + kETilde + " \xc2\xbd",
       "Caf\x82 \xAB" + Spaces(19)},
      {"Cyrillic", kCyrillic + "#1", "??????#1" + Spaces(17)},
      {"a wide character keeps its two columns", kTower, "? ? ? ? ? " + Spaces(15)},
      {"a base with a mark the code page cannot join is one character", "x" + kQTilde + "y",
       "x?y" + Spaces(22)},
      // The code page's pictures of control bytes would be commands to the
      // printer: '\xe2\x86\x90' is ESC's, '\xe2\x98\xba' is 0x01's.
      {"pictures of control bytes",
       "a\xe2\x86\x90\xe2\x98\xba"
       "b",
       "a??b" + Spaces(21)},
      {"cut by display width", Repeated("a", 24) + kKanji, Repeated("a", 24) + " "},
  };
  for (const PrinterCase& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(LongListingLine(ListingFormat::kPrinter, c.name, "http://x/", PrintWidths{}),
              c.column + "http://x/" + Spaces(45) + "\r\n");
  }
}

TEST(LongListingFormat, PrinterWidthsBeyondTheDosFieldsReachIntoTheLongOnes) {
  const std::string name = Repeated(kETilde, 255);
  const std::string address = "https://long.example/" + Repeated("p", 2048 - 21);
  // Wider than a DOS field: the long field fills the whole column.
  EXPECT_EQ(LongListingLine(ListingFormat::kPrinter, name, address, PrintWidths{40, 70}),
            Repeated("\x82", 40) + address.substr(0, 70) + "\r\n");
  // No field can take more than two columns a character: the column stops there.
  EXPECT_EQ(LongListingLine(ListingFormat::kPrinter, "ab", "c", PrintWidths{32767, 3}),
            "ab" + Spaces(508) + "c  \r\n");
  EXPECT_EQ(LongListingLine(ListingFormat::kPrinter, "ab", "c", PrintWidths{0, 2}), "c \r\n");
  EXPECT_EQ(LongListingLine(ListingFormat::kPrinter, "ab", "c", PrintWidths{-1, 54}), "");
}

TEST(LongListingFormat, HtmlKeepsWholeFieldsInUtf8AndEscapesMarkup) {
  const std::string name = Repeated(kETilde, 254) + "&";
  const std::string address = "https://\xe4\xbe\x8b.jp/?a=\"1\"&b=<2>" + Repeated("p", 2000);
  EXPECT_EQ(LongListingLine(ListingFormat::kHtml, name, address, PrintWidths{}),
            "<Li><A href=\"https://\xe4\xbe\x8b.jp/?a=&quot;1&quot;&amp;b=&lt;2&gt;" +
                Repeated("p", 2000) + "\">" + Repeated(kETilde, 254) + "&amp;</A>\r\n");
  EXPECT_EQ(LongListingLine(ListingFormat::kHtml, kTower + " <b>",
                            "javascript:alert('" + kTower + "')", PrintWidths{}),
            "<Li>" + kTower + " &lt;b&gt; (javascript:alert('" + kTower + "'))\r\n");
  // A long field holds no trailing padding: its spaces are its own.
  EXPECT_EQ(LongListingLine(ListingFormat::kHtml, " a ", "http://b/ ", PrintWidths{}),
            "<Li><A href=\"http://b/ \"> a </A>\r\n");
}

TEST(LongListingFormat, OnlyTheHtmlHeaderOfALongFileDiffers) {
  const PrintWidths widths{30, 40};
  for (const ListingFormat format :
       {ListingFormat::kTextFile, ListingFormat::kPrinter, ListingFormat::kHtml}) {
    const std::string dos = ListingHeader(format, widths);
    EXPECT_EQ(ListingHeader(format, widths, sites::Layout::kDos), dos);
    const std::string long_header = ListingHeader(format, widths, sites::Layout::kLong);
    if (format == ListingFormat::kHtml) {
      EXPECT_EQ(long_header, "<HTML>\r\n<Meta charset=\"UTF-8\">\r\n" + dos.substr(8));
    } else {
      EXPECT_EQ(long_header, dos);
    }
  }
}

}  // namespace
}  // namespace listing
