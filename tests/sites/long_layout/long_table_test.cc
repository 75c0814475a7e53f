// The long-field layout's reader and writer: the bytes of the format page,
// round trips of texts at their limits in many scripts, and a refusal for
// every way a file can be malformed.
#include "sites/long_layout/long_table.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace sites {
namespace {

// Tests the long-field format from both sides: tables built in memory are serialised, the bytes
// are compared, cut or altered, and the parser must give back the same table or refuse with a
// given reason. Small builders make ids, sites and long texts, and the round-trip helper also
// demands that whatever parses is written back byte for byte. The later tests set the NFC check
// against utf8proc and look for repeated ids and near misses of the magic. The span made here only
// points into its string, so a temporary string may be passed only where the span is used up
// within the same full expression.
std::span<const uint8_t> Span(const std::string& bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

std::string Repeat(std::string_view piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// The bytes count up from `first`, so Id(0x10) is 10, 11 and so on to 1f in hex. Ids with
// different first bytes are therefore different ids.
SiteId Id(uint8_t first) {
  SiteId id{};
  for (size_t i = 0; i < id.size(); ++i) id[i] = static_cast<uint8_t>(first + i);
  return id;
}

// The fields are given in the order of the Field enum: name first, address second, password fifth.
LongSite Site(uint8_t id, std::array<std::string, kFieldCount> fields) {
  LongSite site;
  site.id = Id(id);
  site.created = 1'700'000'000'000'000'000 + id;
  site.changed = site.created + 5;
  site.fields = std::move(fields);
  return site;
}

std::string Serialised(const LongTable& table) {
  std::string bytes;
  SerializeLongTable(table, &bytes);
  return bytes;
}

// Parsed and written back, or the refusal.
platform::Status RoundTrip(const std::string& bytes, LongTable* table) {
  // The table is serialised again only after a successful parse. The status goes back to the
  // caller, which has to assert on it, since a refusal alone fails nothing here.
  platform::Status parsed = ParseLongTable(Span(bytes), "T.DAT", table);
  if (parsed.ok()) {
    EXPECT_EQ(Serialised(*table), bytes);
  }
  return parsed;
}

TEST(LongTableTest, TheBytesAreTheFormatPagesExample) {
  LongTable table;
  LongSite site;
  site.id = Id(0);
  site.created = 1;
  // A single bit above the low 32 shows that the whole 64-bit value is written, low byte first:
  // the 1 lands in the sixth of its eight bytes.
  site.changed = int64_t{1} << 40;
  site.Text(Field::kSiteName) = "a";
  site.Text(Field::kPassword) = "\xc3\xa9";  // é
  table.sites.push_back(site);
  // A negative time checks that the value is stored signed, in two's complement: -2 becomes fe
  // followed by seven ff bytes.
  table.tombstones.push_back({Id(0x10), -2});
  // The length has to be passed, because the literal holds zero bytes and would otherwise end at
  // the first of them. It adds up to 103: 32 for the header, 44 for the site's fixed part, 3 for
  // its texts and 24 for the tombstone.
  const std::string expected = std::string(
      // header
      "\x1aLVLONG\n"
      "\x01\x00\x06\x00"
      "\xff\x00\x00\x08\x40\x00\xff\x00\xff\x00\x00\x04"
      "\x01\x00\x00\x00\x01\x00\x00\x00"
      // the site
      "\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f"
      "\x01\x00\x00\x00\x00\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x01\x00\x00"
      "\x01\x00\x00\x00\x00\x00\x00\x00\x02\x00\x00\x00"
      "a\xc3\xa9"
      // the tombstone
      "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f"
      "\xfe\xff\xff\xff\xff\xff\xff\xff",
      32 + 44 + 3 + 24);
  EXPECT_EQ(Serialised(table), expected);
  EXPECT_EQ(LongTableSize(table), expected.size());
  LongTable read;
  ASSERT_TRUE(RoundTrip(expected, &read).ok());
  EXPECT_EQ(read, table);
}

TEST(LongTableTest, FieldsAtTheirLimitsInEveryScriptComeBackWhole) {
  // Limits count characters: a CJK character is three bytes, an emoji four,
  // a letter with a mark that does not compose two characters.
  const std::string cjk = "\xe6\xbc\xa2";        // 漢
  const std::string emoji = "\xf0\x9f\x94\x91";  // 🔑
  const std::string marked = "q\xcc\x87";        // q̇ (q + dot above), NFC as it is
  const std::string cyrillic = "\xd0\x9f";       // П
  LongTable table;
  // Each field is exactly at its limit in one-byte characters. The over-limit loop below relies on
  // this: one more character in any field of this site must tip it over.
  table.sites.push_back(Site(1, {Repeat("n", 255), Repeat("a", 2048), Repeat("t", 64),
                                 Repeat("u", 255), Repeat("p", 255), Repeat("c", 1024)}));
  // The same character counts in wider characters. A limit counted in bytes would refuse this
  // site, whose address alone takes 8,192 bytes.
  table.sites.push_back(Site(2, {Repeat(cjk, 255), Repeat(emoji, 2048), Repeat(cyrillic, 64),
                                 Repeat(emoji, 255), Repeat(cjk, 255), Repeat(emoji, 1024)}));
  // 127 pairs of letter and mark plus one letter make 255 characters, the name's limit, in 382
  // bytes.
  table.sites.push_back(Site(3, {Repeat(marked, 127) + "x", "", "", "", "", ""}));
  table.sites.push_back(Site(4, {"", "", "", "", "", ""}));
  // Spaces at both ends of a name must come back untrimmed.
  table.sites.push_back(Site(5, {" leading and trailing ", "\xe2\x80\xa8", "\xef\xbf\xbe", "",
                                 "\xc2\xa0", "\xe2\x90\x80"}));
  table.tombstones = {{Id(100), 7}, {Id(200), -1}};
  const std::string bytes = Serialised(table);
  LongTable read;
  ASSERT_TRUE(RoundTrip(bytes, &read).ok());
  EXPECT_EQ(read, table);
  EXPECT_EQ(read.sites[1].Text(Field::kAddress).size(), 2048u * 4);

  // One character more in any field is refused, whatever its bytes.
  for (int f = 0; f < kFieldCount; ++f) {
    for (const std::string& extra : {std::string("x"), cjk, emoji}) {
      LongTable over = table;
      // The serialiser writes the overlong text without complaint; it is the parser that enforces
      // the limits. Its message counts sites from 1, so sites[0] is reported as "site 1".
      over.sites[0].fields[f] += extra;
      LongTable refused;
      const platform::Status s = ParseLongTable(Span(Serialised(over)), "T.DAT", &refused);
      EXPECT_EQ(s.kind(), platform::ErrorKind::kRefused) << f;
      EXPECT_NE(s.message().find("site 1, " + MessageFieldName(static_cast<Field>(f)) +
                                 ": is longer than the field's limit"),
                std::string::npos)
          << s.message();
    }
  }
}

TEST(LongTableTest, AFileCutShortAnywhereIsRefused) {
  LongTable table;
  table.sites.push_back(Site(1, {"name", "https://example.org/", "web", "me", "pw", "note"}));
  table.sites.push_back(Site(2, {"\xe6\xbc\xa2", "", "", "", "", ""}));
  table.tombstones.push_back({Id(50), 3});
  const std::string bytes = Serialised(table);
  // Stops one short of the full size, since the whole file is valid. Length 0, the empty file, is
  // among the refused ones.
  for (size_t length = 0; length < bytes.size(); ++length) {
    LongTable read;
    // Filled beforehand so that the check below proves a refusal empties the output table, rather
    // than finding it empty from the start.
    read.sites.push_back(table.sites[0]);
    const platform::Status s = ParseLongTable(Span(bytes.substr(0, length)), "T.DAT", &read);
    EXPECT_EQ(s.kind(), platform::ErrorKind::kRefused) << length;
    EXPECT_TRUE(read.sites.empty() && read.tombstones.empty()) << length;
  }
}

// Each case changes a good file of two sites and a tombstone; every one is
// refused with its reason, naming the site and field where it lies.
TEST(LongTableTest, EveryMalformedFileIsRefusedWithItsReason) {
  LongTable good;
  good.sites.push_back(Site(1, {"alpha", "https://a.example/", "web", "ann", "secret", ""}));
  good.sites.push_back(Site(2, {"beta", "", "", "bob", "pw", "x"}));
  good.tombstones.push_back({Id(90), 12});
  // Offsets in the good file.
  constexpr size_t kSite1 = kLongHeaderSize;
  constexpr size_t kSite1Text = kSite1 + kLongSiteFixedSize;
  // The lengths of site 1's texts in field order; the sixth is empty and adds nothing. Site 2 thus
  // starts at 32 + 44 + 35 = 111 and its text at 155. These offsets must be changed along with the
  // texts above.
  const size_t site2 = kSite1Text + 5 + 18 + 3 + 3 + 6;
  const size_t site2_text = site2 + kLongSiteFixedSize;
  const auto set_u16 = [](std::string& b, size_t at, uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
  };
  // Replaces site 2's name ("beta", four bytes) by `text`, fixing its length.
  const auto name2 = [&](std::string text) {
    return [=](std::string& b) {
      b.replace(site2_text, 4, text);
      set_u16(b, site2 + 32, static_cast<uint16_t>(text.size()));
    };
  };
  // The offsets follow the header: version at 8, field count at 10, limits from 12 in two-byte
  // steps, site count at 24, tombstone count at 28. The count cases sit just over their caps: 0x80
  // in byte 25 makes 32,768 sites, and a 1 in byte 30 adds 65,536 tombstones. In a site the text
  // lengths start at byte 32, so 42 is the sixth.
  const struct {
    const char* what;
    std::function<void(std::string&)> change;
    const char* reason;
  } cases[] = {
      {"bad magic", [](std::string& b) { b[1] = 'l'; }, "T.DAT: is not in the long-field layout"},
      {"DOS records", [](std::string& b) { b[0] = 'a'; }, "is not in the long-field layout"},
      {"newer version", [&](std::string& b) { set_u16(b, 8, 2); }, "made by a newer version"},
      {"version 0", [&](std::string& b) { set_u16(b, 8, 0); }, "unknown layout version"},
      {"field count", [&](std::string& b) { set_u16(b, 10, 7); }, "wrong number of fields"},
      {"other limit", [&](std::string& b) { set_u16(b, 12 + 2 * 4, 300); }, "a limit for Password"},
      {"too many sites", [&](std::string& b) { b[24] = 0, b[25] = static_cast<char>(0x80); },
       "more than 32,767 sites"},
      {"too many tombstones", [&](std::string& b) { b[30] = 1; }, "more than 65,535 tombstones"},
      {"counts past the end", [&](std::string& b) { b[24] = 9; }, "shorter than its counts say"},
      {"length past the end", [&](std::string& b) { set_u16(b, site2 + 42, 4000); },
       "site 2 runs past the end"},
      {"fewer tombstones said", [](std::string& b) { b[28] = 0; },
       "bytes after its last tombstone"},
      {"trailing byte", [](std::string& b) { b += '\0'; }, "bytes after its last tombstone"},
      {"lone continuation", name2("b\x80"), "site 2, Name Of Site: is not valid UTF-8"},
      {"overlong", name2("\xc0\xaf"), "site 2, Name Of Site: is not valid UTF-8"},
      {"surrogate", name2("\xed\xa0\x80"), "is not valid UTF-8"},
      {"past U+10FFFF", name2("\xf4\x90\x80\x80"), "is not valid UTF-8"},
      {"cut sequence", name2("ab\xe6\xbc"), "is not valid UTF-8"},
      {"F5 lead", name2("\xf5\x80\x80\x80"), "is not valid UTF-8"},
      {"tab", name2("a\tb"), "site 2, Name Of Site: holds a control character"},
      {"NUL", name2(std::string("a\0b", 3)), "holds a control character"},
      {"DEL", name2("\x7f"), "holds a control character"},
      {"C1 NEL", name2("\xc2\x85"), "holds a control character"},
      {"escape", name2("\x1b[2J"), "holds a control character"},
      {"decomposed e acute", name2("e\xcc\x81"), "site 2, Name Of Site: is not in Unicode normal"},
      {"ohm sign", name2("\xe2\x84\xa6"), "is not in Unicode normal form C"},
      {"marks out of order", name2("a\xcc\x81\xcc\xa3"), "is not in Unicode normal form C"},
      {"name too long", name2(std::string(256, 'n')), "is longer than the field's limit"},
      {"id used twice", [&](std::string& b) { b.replace(kSite1, 16, b.substr(site2, 16)); },
       "uses one site id twice"},
      {"tombstone of a site",
       [&](std::string& b) { b.replace(b.size() - 24, 16, b.substr(kSite1, 16)); },
       "uses one site id twice"},
  };
  const std::string bytes = Serialised(good);
  LongTable read;
  // The unchanged file has to parse, otherwise the refusals below could come from a fault all
  // cases share.
  ASSERT_TRUE(RoundTrip(bytes, &read).ok());
  for (const auto& c : cases) {
    // Each case changes a fresh copy, so changes do not add up and the offsets worked out above
    // stay right even though some cases alter the file's length.
    std::string bad = bytes;
    c.change(bad);
    LongTable refused;
    refused.tombstones.push_back({Id(1), 1});
    const platform::Status s = ParseLongTable(Span(bad), "T.DAT", &refused);
    EXPECT_EQ(s.kind(), platform::ErrorKind::kRefused) << c.what;
    EXPECT_TRUE(s.message().starts_with("T.DAT: ")) << c.what << ": " << s.message();
    EXPECT_NE(s.message().find(c.reason), std::string::npos) << c.what << ": " << s.message();
    EXPECT_EQ(refused, LongTable()) << c.what;
  }
}

// The text check passes over what NFC cannot change without asking utf8proc
// to compose it: on texts of characters of every kind (marks that compose
// and marks that do not, singletons, excluded compositions, Hangul jamo and
// syllables, compatibility forms, CJK, emoji, Latin-1 and plain ASCII) its
// answer is the one NFC itself gives.
TEST(LongTableTest, TheNfcCheckAgreesWithNfcOnMixedTexts) {
  const std::vector<std::string> pieces = {
      "a",      "Z ",     "\u00e9", "e",      "\u0301", "\u0327", "\u0323",     "\u0308",
      "A",      "\u212b", "\u2126", "\u0958", "\u0915", "\u093c", "\u1100",     "\u1161",
      "\u11a8", "\uac00", "\uac01", "\ufb01", "\u6f22", "\u5b57", "\U0001f600", "\u3099",
      "\u304b", "\u0344", "\u00c5", "\u0300", "\u0591", "\u05d0", "\u0e01",     "\u0e4a",
      "\u09be", "\u09c7", "\u3000", "\u2000", "\u1e9b", "\u0f73", "\U0001d15e",
  };
  std::mt19937 rng(26);
  std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(1, 6);
  int not_nfc = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    // At most six pieces of one or two characters each, far below the limit of 255 passed to the
    // check, so length cannot be the fault it reports.
    for (int n = length(rng); n > 0; --n) text += pieces[pick(rng)];
    auto* composed = reinterpret_cast<char*>(
        utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(text.c_str())));
    ASSERT_NE(composed, nullptr);
    const bool is_nfc = text == composed;
    std::free(composed);
    not_nfc += is_nfc ? 0 : 1;
    // Compared as two truth values, so the test fails both when a text that is not NFC gets
    // through and when a good one is refused as not NFC.
    EXPECT_EQ(CheckLongText(text, 255) == TextFault::kNotNfc, !is_nfc) << text;
  }
  // Both answers came up often.
  EXPECT_GT(not_nfc, 2000);
  EXPECT_LT(not_nfc, 18000);
}

// Ids are told apart by all sixteen bytes, whichever of them differ; a
// repeat is found wherever the two lie in the table, among tombstones too.
TEST(LongTableTest, AnIdUsedTwiceIsFoundAmongIdsAlikeInMostOfTheirBytes) {
  for (const size_t differing :
       {size_t{0}, size_t{2}, size_t{3}, size_t{7}, size_t{8}, size_t{15}}) {
    SCOPED_TRACE(differing);
    LongTable table;
    for (int i = 0; i < 300; ++i) {
      LongSite site = Site(1, {"n", "", "", "", "", ""});
      site.id.fill(0xAB);
      site.id[differing] = static_cast<uint8_t>(i);
      // One byte cannot number 300 ids: entry 256 would repeat the 0 of entry 0. This second byte
      // holds the overflow, and the wrap at 16 keeps it inside the id, at byte 2 when the first is
      // 15.
      site.id[(differing + 3) % 16] = static_cast<uint8_t>(i / 256);
      (i < 280 ? table.sites.push_back(site)
               : table.tombstones.push_back(Tombstone{site.id, site.created}));
    }
    // The first 280 entries are sites and the last 20 tombstones. With all ids distinct the table
    // must parse, which shows that ids alike in fourteen bytes are not taken for repeats.
    LongTable read;
    EXPECT_TRUE(ParseLongTable(Span(Serialised(table)), "T.DAT", &read).ok());
    table.sites[250].id = table.sites[3].id;
    EXPECT_EQ(ParseLongTable(Span(Serialised(table)), "T.DAT", &read).message(),
              "T.DAT: uses one site id twice");
    // Overwrites the repeat made above, so the only clash left is between a site and the last
    // tombstone.
    table.sites[250].id = table.tombstones[19].id;
    EXPECT_FALSE(ParseLongTable(Span(Serialised(table)), "T.DAT", &read).ok());
  }
}

TEST(LongTableTest, TheMagicBeginsNoRecordAndNoSealedFile) {
  std::string bytes;
  SerializeLongTable(LongTable(), &bytes);
  EXPECT_TRUE(HasLongMagic(Span(bytes)));
  EXPECT_EQ(bytes.size(), kLongHeaderSize);
  // One byte short of the eight-byte magic: a prefix does not count as a match.
  EXPECT_FALSE(HasLongMagic(Span(bytes.substr(0, 7))));
  // With the newline turned into a carriage return and newline, the eighth byte differs and the
  // magic no longer matches.
  EXPECT_FALSE(HasLongMagic(Span(std::string("\x1aLVLONG\r\n"))));
  EXPECT_FALSE(HasLongMagic(Span(std::string("\x89LVSEAL\x1a"))));
}

}  // namespace
}  // namespace sites
