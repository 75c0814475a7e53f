// DOS records to long sites and back: byte for byte whatever the DOS bytes,
// and every long field that does not fit a DOS field found and named.
#include "sites/long_layout/layout_conversion.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "sites/site_builder.h"

namespace sites {
namespace {

using testing::Bytes;

std::span<const uint8_t> Span(const std::string& bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

LongTable ToLong(const std::string& records, LongTime now = 42) {
  LongTable table;
  EXPECT_TRUE(DosTableToLong(Span(records), now, "T.DAT", &table).ok());
  return table;
}

std::string ToDos(const LongTable& table, std::vector<DosMisfit>* misfits) {
  std::string records;
  LongTableToDos(table, &records, misfits);
  return records;
}

// Records that hold every byte value somewhere, NULs and pictures of
// control bytes among them, with padding of every kind: trailing spaces,
// trailing NULs, leading spaces, fields that are only spaces or only NULs.
std::string OddRecords() {
  std::string records;
  for (int start = 0; start < 256; start += 96) {
    std::string record(kRecordSize, ' ');
    for (int i = 0; i < 96 && start + i < 256; ++i) record[i] = static_cast<char>(start + i);
    records += record;
  }
  std::string padded(kRecordSize, ' ');
  padded.replace(0, 5, Bytes("ab\0  "));
  padded.replace(32, 4, Bytes("  \0\0"));
  padded.replace(92, 15, std::string(15, '\0'));
  padded.replace(107, 15, std::string(15, '\xff'));
  padded.replace(137, 55, std::string(54, 'c') + "\xff");
  records += padded;
  records += std::string(kRecordSize, ' ');
  return records;
}

// Records of bytes drawn from the edges of printable ASCII, spaces most
// often, so that every field ends in every way at every place (a field's
// bytes may straddle the words the turn scans them in).
std::string RandomEdgeRecords(int count) {
  constexpr char kEdges[] = {' ', ' ', ' ', 'a', '~', '\x1f', '\x7f', '\x00', '\x80', '\xff'};
  uint32_t state = 2463534242u;
  std::string records(static_cast<size_t>(count) * kRecordSize, ' ');
  for (char& byte : records) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = kEdges[state % sizeof(kEdges)];
  }
  return records;
}

TEST(LayoutConversionTest, DosRecordsComeBackByteForByteThroughTheLongLayout) {
  const std::string records = OddRecords();
  const LongTable table = ToLong(records, 1'767'225'600'000'000'000);
  ASSERT_EQ(table.sites.size(), records.size() / kRecordSize);
  // The long texts are valid in the layout: the file they make parses.
  std::string file;
  SerializeLongTable(table, &file);
  LongTable read;
  const platform::Status parsed = ParseLongTable(Span(file), "T.DAT", &read);
  ASSERT_TRUE(parsed.ok()) << parsed.message();
  std::vector<DosMisfit> misfits;
  EXPECT_TRUE(ToDos(read, &misfits) == records);
  EXPECT_TRUE(misfits.empty());
  // NUL and space stay apart; the padding is gone and only the padding.
  EXPECT_EQ(table.sites[3].Text(Field::kSiteName), "ab\xe2\x90\x80");
  EXPECT_EQ(table.sites[3].Text(Field::kAddress), "  \xe2\x90\x80\xe2\x90\x80");
  std::string nbsp;  // 0xFF, the code page's no-break space, is no padding
  for (int i = 0; i < 15; ++i) nbsp += "\xc2\xa0";
  EXPECT_EQ(table.sites[3].Text(Field::kUsername), nbsp);
  EXPECT_EQ(table.sites[4].Text(Field::kComment), "");
  EXPECT_EQ(DosFieldToLong("\x01\x1a\x7f"), "\xe2\x98\xba\xe2\x86\x92\xe2\x8c\x82");  // ☺→⌂
}

// The turn straight into the file's bytes makes the file the table of
// values would: the same texts and times, every id fresh, nothing that
// fails the reader's checks.
TEST(LayoutConversionTest, TheTurnIntoBytesIsTheFileOfTheTurnedTable) {
  for (const std::string& records :
       {OddRecords(), std::string(), OddRecords() + OddRecords(), RandomEdgeRecords(300)}) {
    std::string file;
    ASSERT_TRUE(DosTableToLongBytes(Span(records), 1'767'225'600'000'000'000, "T.DAT", &file).ok());
    LongTable read;
    const platform::Status parsed = ParseLongTable(Span(file), "T.DAT", &read);
    ASSERT_TRUE(parsed.ok()) << parsed.message();
    LongTable expected = ToLong(records, 1'767'225'600'000'000'000);
    ASSERT_EQ(read.sites.size(), expected.sites.size());
    for (size_t i = 0; i < read.sites.size(); ++i) expected.sites[i].id = read.sites[i].id;
    std::string expected_file;
    SerializeLongTable(expected, &expected_file);
    EXPECT_TRUE(file == expected_file);
    std::vector<DosMisfit> misfits;
    EXPECT_TRUE(ToDos(read, &misfits) == records);
  }
  std::string file = "old";
  EXPECT_EQ(DosTableToLongBytes(Span(std::string(kRecordSize + 1, ' ')), 1, "T.DAT", &file).kind(),
            platform::ErrorKind::kRefused);
  EXPECT_TRUE(file.empty());
}

// The turn into bytes checks no text: that holds only while every glyph of
// the code page (and the NUL's picture) is in NFC, and stays so after any
// other glyph, as utf8proc's normalisation says.
TEST(LayoutConversionTest, EveryCodePageGlyphIsNfcAfterAnyOther) {
  std::vector<std::string> glyphs;
  for (int b = 0; b < 256; ++b) {
    glyphs.push_back(DosFieldToLong(std::string(1, static_cast<char>(b)) + "x"));
    glyphs.back().pop_back();
  }
  glyphs[' '] = " ";  // a lone space is padding; as a glyph it is itself
  for (const std::string& first : glyphs) {
    for (const std::string& second : glyphs) {
      const std::string pair = "a" + first + second;
      EXPECT_EQ(CheckLongText(pair, 10), TextFault::kFine) << pair;
      utf8proc_uint8_t* nfc = nullptr;
      const utf8proc_ssize_t length =
          utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(pair.data()),
                       static_cast<utf8proc_ssize_t>(pair.size()), &nfc,
                       static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
      ASSERT_GE(length, 0);
      const std::string composed(reinterpret_cast<const char*>(nfc), static_cast<size_t>(length));
      std::free(nfc);
      if (composed != pair) FAIL() << "NFC changes " << pair;
    }
  }
}

TEST(LayoutConversionTest, EverySiteGetsItsOwnRandomIdAndTheTimeOfTheTurn) {
  const std::string records = std::string(3 * kRecordSize, ' ');
  const LongTable first = ToLong(records, 77);
  const LongTable second = ToLong(records, 77);
  std::set<SiteId> ids;
  for (const LongTable* table : {&first, &second}) {
    for (const LongSite& site : table->sites) {
      ids.insert(site.id);
      EXPECT_EQ(site.created, 77);
      EXPECT_EQ(site.changed, 77);
    }
    EXPECT_TRUE(table->tombstones.empty());
  }
  EXPECT_EQ(ids.size(), 6u);
}

TEST(LayoutConversionTest, ATableThatIsNoWholeNumberOfRecordsIsRefused) {
  for (const size_t length : {size_t{1}, kRecordSize - 1, kRecordSize + 95}) {
    LongTable table;
    const platform::Status s = DosTableToLong(Span(std::string(length, 'x')), 1, "T.DAT", &table);
    EXPECT_EQ(s.kind(), platform::ErrorKind::kRefused) << length;
    EXPECT_TRUE(s.message().starts_with("T.DAT: ")) << s.message();
    EXPECT_TRUE(table.sites.empty());
  }
  LongTable table;
  EXPECT_TRUE(DosTableToLong(Span(std::string(32768 * kRecordSize, ' ')), 1, "T", &table).kind() ==
              platform::ErrorKind::kRefused);
}

TEST(LayoutConversionTest, FieldsThatDoNotFitAreNamedAndCutOnlyAsAsked) {
  LongTable table;
  LongSite fits;
  fits.Text(Field::kSiteName) = std::string(32, 'n');
  fits.Text(Field::kPassword) = std::string(15, 'p') + "   ";  // the spaces are padding
  fits.Text(Field::kComment) = "caf\xc3\xa9 \xce\xb1";         // café α: both in the code page
  table.sites.push_back(fits);
  LongSite misfit;
  misfit.Text(Field::kSiteName) = "\xd0\x9f\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c";  // Пароль
  misfit.Text(Field::kUsername) = "john@example.org";                     // 16 characters
  misfit.Text(Field::kPassword) = "\xe6\xbc\xa2" + std::string(15, 'x');  // 漢 and too long
  misfit.Text(Field::kSiteType) = "\xce\xb2";  // β: only a look-alike (ß) in the code page
  table.sites.push_back(misfit);

  std::vector<DosMisfit> misfits;
  const std::string records = ToDos(table, &misfits);
  ASSERT_EQ(misfits.size(), 4u);
  const struct {
    Field field;
    bool too_long;
    bool lacking;
  } expected[] = {{Field::kSiteName, false, true},
                  {Field::kSiteType, false, true},
                  {Field::kUsername, true, false},
                  {Field::kPassword, true, true}};
  for (size_t i = 0; i < misfits.size(); ++i) {
    EXPECT_EQ(misfits[i].site, 1u);
    EXPECT_EQ(misfits[i].field, expected[i].field) << i;
    EXPECT_EQ(misfits[i].too_long, expected[i].too_long) << i;
    EXPECT_EQ(misfits[i].not_in_code_page, expected[i].lacking) << i;
  }
  EXPECT_EQ(DescribeMisfit(table, misfits[3]),
            "site 2 (\xd0\x9f\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c), Password: longer than 15 "
            "characters, and holds characters code page 437 lacks");
  EXPECT_EQ(DescribeMisfit(table, misfits[2]),
            "site 2 (\xd0\x9f\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c), Username: longer than 15 "
            "characters");

  // Cut: '?' for what the code page lacks, the rest cut at the width.
  SiteRecord first;
  SiteRecord second;
  std::copy_n(records.begin(), kRecordSize, first.bytes.begin());
  std::copy_n(records.begin() + kRecordSize, kRecordSize, second.bytes.begin());
  EXPECT_EQ(first.TrimmedField(Field::kComment), "caf\x82 \xe0");
  EXPECT_EQ(first.TrimmedField(Field::kPassword), std::string(15, 'p'));
  EXPECT_EQ(second.TrimmedField(Field::kSiteName), "??????");
  EXPECT_EQ(second.TrimmedField(Field::kSiteType), "?");
  EXPECT_EQ(second.TrimmedField(Field::kUsername), "john@example.or");
  EXPECT_EQ(second.TrimmedField(Field::kPassword), "?" + std::string(14, 'x'));
}

}  // namespace
}  // namespace sites
