#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace platform {
namespace {

std::string Byte(int b) { return std::string(1, static_cast<char>(b)); }

TEST(Cp437Test, EveryByteButZeroRoundTripsThroughUtf8) {
  for (int b = 1; b < 256; ++b) {
    const std::string utf8 = Cp437ToUtf8(Byte(b));
    EXPECT_EQ(Utf8ToCp437(utf8), Byte(b)) << "byte " << b;
  }
  // 0x00 shows as a blank, which reads back as the space.
  EXPECT_EQ(Cp437ToUtf8(Byte(0)), " ");
  EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(Byte(0))), " ");
}

TEST(Cp437Test, WholeTextRoundTrips) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += Byte(b);
  EXPECT_EQ(Utf8ToCp437(Cp437ToUtf8(all)), all);
}

// Plain runs are copied several bytes at a time: every byte, at every place
// in a run, must still come out as its own glyph.
TEST(Cp437Test, AnyByteInsideAPlainRunIsConvertedAsOnItsOwn) {
  const std::string plain = "abcdefghijklmnopqrstuvwx";
  for (int b = 0; b < 256; ++b) {
    for (size_t at = 0; at < 16; ++at) {
      std::string text = plain;
      text[at] = static_cast<char>(b);
      const std::string expected =
          plain.substr(0, at) + Cp437ToUtf8(Byte(b)) + plain.substr(at + 1);
      std::string out = "x";
      AppendCp437AsUtf8(text, out);
      ASSERT_EQ(out, "x" + expected) << "byte " << b << " at " << at;
    }
  }
}

TEST(Cp437Test, PrintableAsciiIsToldForEveryByteAtEveryPlace) {
  // Long enough for every step of the scans: 64 and 16 bytes at a time, a
  // word, then single bytes at the end.
  std::string plain;
  for (int i = 0; i < 100; ++i) plain += static_cast<char>(0x20 + i % 95);
  EXPECT_TRUE(IsPrintableAscii(plain));
  EXPECT_TRUE(IsPrintableAscii(""));
  EXPECT_EQ(PrintableAsciiLength(plain), plain.size());
  EXPECT_EQ(PrintableAsciiLength(""), 0u);
  for (int b = 0; b < 256; ++b) {
    const bool printable = b >= 0x20 && b <= 0x7E;
    for (size_t at = 0; at < plain.size(); ++at) {
      std::string text = plain;
      text[at] = static_cast<char>(b);
      ASSERT_EQ(IsPrintableAscii(text), printable) << "byte " << b << " at " << at;
      ASSERT_EQ(PrintableAsciiLength(text), printable ? text.size() : at)
          << "byte " << b << " at " << at;
      // A text that ends at the byte, so that each step meets it last.
      const std::string_view ending = std::string_view(text).substr(0, at + 1);
      ASSERT_EQ(IsPrintableAscii(ending), printable) << "byte " << b << " ending " << at;
      ASSERT_EQ(PrintableAsciiLength(ending), printable ? at + 1 : at) << "byte " << b;
    }
  }
}

TEST(Cp437Test, UpperHalfMatchesTheCodePage) {
  std::string upper;
  for (int b = 0x80; b < 0x100; ++b) upper += Byte(b);
  EXPECT_EQ(Cp437ToUtf8(upper),
            "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
            "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0");
}

TEST(Cp437Test, LowBytesAreTheirPictures) {
  std::string low;
  for (int b = 0; b < 0x20; ++b) low += Byte(b);
  EXPECT_EQ(Cp437ToUtf8(low), " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼");
  EXPECT_EQ(Cp437ToUtf8(Byte(0x7F)), "⌂");
  EXPECT_EQ(Cp437ToUtf8("Hello, world!"), "Hello, world!");
}

TEST(Cp437Test, NoGlyphIsAControlCodeAndAllAreDistinct) {
  std::set<char32_t> seen;
  for (int b = 1; b < 256; ++b) {
    const char32_t ch = Cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_FALSE(ch < 0x20 || ch == 0x7F || (ch >= 0x80 && ch < 0xA0)) << "byte " << b;
    EXPECT_TRUE(seen.insert(ch).second) << "byte " << b;
  }
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
}

TEST(Cp437Test, AsciiMapsToItselfControlCodesIncluded) {
  for (char32_t ch = 0; ch < 0x80; ++ch) {
    EXPECT_EQ(UnicodeToCp437(ch), static_cast<uint8_t>(ch));
  }
}

TEST(Cp437Test, TypedCharactersFindTheirBytes) {
  EXPECT_EQ(UnicodeToCp437(U'é'), 0x82);
  EXPECT_EQ(UnicodeToCp437(U'Ç'), 0x80);
  EXPECT_EQ(UnicodeToCp437(U'╔'), 0xC9);
  EXPECT_EQ(UnicodeToCp437(U'\u00A0'), 0xFF);
  EXPECT_EQ(UnicodeToCp437(U'☺'), 0x01);
  EXPECT_EQ(UnicodeToCp437(U'⌂'), 0x7F);
  EXPECT_EQ(UnicodeToCp437(U'β'), 0xE1);  // drawn as ß
  EXPECT_EQ(UnicodeToCp437(U'ß'), 0xE1);
  EXPECT_EQ(UnicodeToCp437(U'μ'), 0xE6);
}

TEST(Cp437Test, CharactersOutsideTheCodePageHaveNoByte) {
  EXPECT_EQ(UnicodeToCp437(U'€'), std::nullopt);
  EXPECT_EQ(UnicodeToCp437(U'œ'), std::nullopt);
  EXPECT_EQ(UnicodeToCp437(U'\u0080'), std::nullopt);
  EXPECT_EQ(UnicodeToCp437(U'\U0001F600'), std::nullopt);
  EXPECT_EQ(UnicodeToCp437(0x110000), std::nullopt);
}

TEST(Cp437Test, Utf8ToCp437ConvertsOrRejectsTheWholeText) {
  EXPECT_EQ(Utf8ToCp437(""), "");
  EXPECT_EQ(Utf8ToCp437("café.txt"), "caf\x82.txt");
  EXPECT_EQ(Utf8ToCp437("\x01\x1b\x7f"), "\x01\x1b\x7f");
  EXPECT_EQ(Utf8ToCp437("price 5€"), std::nullopt);
  EXPECT_EQ(Utf8ToCp437("smile 😀"), std::nullopt);
}

TEST(Cp437Test, MalformedUtf8IsRejected) {
  for (const char* bad : {"\x80", "a\xC3", "\xC3\x28", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80",
                          "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "\xFF", "\xE2\x94"}) {
    EXPECT_EQ(Utf8ToCp437(bad), std::nullopt) << bad;
  }
}

TEST(Cp437Test, FileNamesAreShownWithQuestionMarksForWhatCp437Lacks) {
  const struct {
    const char* native;
    const char* shown;
  } cases[] = {
      {"sites.dat", "sites.dat"},
      {"café.dat", "caf\x82.dat"},
      {"x€y.dat", "x?y.dat"},  // one '?' a character, not a byte
      {"łódź.dat",
       "?\xA2"
       "d?.dat"},
      {"Привет", "??????"},
      {"日本.dat", "??.dat"},
      {"\xFF\xFE.dat", "??.dat"},  // bytes that are no UTF-8: one each
      {"a\xC3", "a?"},             // a sequence cut short
      {"\xE2\x82"
       "b",
       "?"
       "?"
       "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileNameForDisplay(c.native), c.shown) << c.native;
}

TEST(Cp437Test, TypedFileNamesAreSpelledInUtf8) {
  EXPECT_EQ(FileNameFromForm("caf\x82.txt"), "café.txt");
  EXPECT_EQ(FileNameFromForm("SITES.DAT"), "SITES.DAT");
  EXPECT_EQ(FileNameFromForm("/tmp/\x9Bx"), "/tmp/¢x");
}

TEST(Cp437Test, UpperCasingMapsAsciiAndSevenLetters) {
  std::string expected;
  for (int b = 0; b < 256; ++b) {
    int up = b;
    if (b >= 'a' && b <= 'z') up = b - 32;
    switch (b) {
      case 0x84: up = 0x8E; break;
      case 0x94: up = 0x99; break;
      case 0x81: up = 0x9A; break;
      case 0x82: up = 0x90; break;
      case 0xA4: up = 0xA5; break;
      case 0x86: up = 0x8F; break;
      case 0x87: up = 0x80; break;
    }
    EXPECT_EQ(UpperCp437(static_cast<uint8_t>(b)), up) << "byte " << b;
    expected += Byte(up);
  }
  std::string all;
  for (int b = 0; b < 256; ++b) all += Byte(b);
  EXPECT_EQ(UpperCp437(all), expected);
  EXPECT_EQ(UpperCp437("Linkvault caf\x82"), "LINKVAULT CAF\x90");
}

}  // namespace
}  // namespace platform
