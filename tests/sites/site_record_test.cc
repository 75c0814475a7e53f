#include "sites/site_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sites/site_builder.h"

namespace sites {
namespace {

using testing::Bytes;
using testing::MakeSite;

// --- Layout -----------------------------------------------------------------

struct LayoutCase {
  Field field;
  int offset;
  int width;
};

// The data file's layout: a byte stored in a field must land at that field's
// offset, and exactly `width` bytes must belong to it.
TEST(SiteRecordLayout, FieldsLieWhereTheDataFileHasThem) {
  const LayoutCase cases[] = {
      {Field::kSiteName, 0, 32},   {Field::kAddress, 32, 60},   {Field::kSiteType, 92, 15},
      {Field::kUsername, 107, 15}, {Field::kPassword, 122, 15}, {Field::kComment, 137, 55},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.offset);
    SiteRecord site;
    site.bytes.fill('#');
    site.StoreField(c.field, "");
    for (int i = 0; i < static_cast<int>(kRecordSize); ++i) {
      const bool inside = i >= c.offset && i < c.offset + c.width;
      EXPECT_EQ(site.bytes[i], inside ? ' ' : '#') << "byte " << i;
    }
    EXPECT_EQ(site.FieldView(c.field).size(), static_cast<size_t>(c.width));
  }
}

TEST(SiteRecordLayout, NewRecordIsAllSpaces) {
  const SiteRecord site;
  for (uint8_t b : site.bytes) EXPECT_EQ(b, ' ');
}

// --- Storing and reading fields ---------------------------------------------

struct StoreCase {
  const char* what;
  Field field;
  std::string text;
  std::string expected_full_width;
};

TEST(SiteRecordStoreField, CutsToWidthOrFillsWithSpaces) {
  const std::string name32(32, 'n');
  const std::string type15 = "abcdefghijklmno";
  const StoreCase cases[] = {
      {"exact width, no trailing space", Field::kSiteName, name32, name32},
      {"one longer loses its last byte", Field::kSiteName, name32 + "X", name32},
      {"much longer", Field::kSiteType, type15 + "pqrstuvwxyz", type15},
      {"shorter is space-filled", Field::kSiteType, "abc", "abc" + std::string(12, ' ')},
      {"empty is all spaces", Field::kComment, "", std::string(55, ' ')},
      {"leading spaces stay", Field::kUsername, "  u", "  u" + std::string(12, ' ')},
      {"any byte value", Field::kPassword, Bytes("\x00\xFF\x1A\r\n"),
       Bytes("\x00\xFF\x1A\r\n") + std::string(10, ' ')},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.what);
    SiteRecord site;
    site.StoreField(c.field, c.text);
    EXPECT_EQ(site.FieldView(c.field), c.expected_full_width);
  }
}

TEST(SiteRecordStoreField, ShorterTextClearsWhatWasThereBefore) {
  SiteRecord site;
  site.StoreField(Field::kAddress, std::string(60, 'a'));
  site.StoreField(Field::kAddress, "b");
  EXPECT_EQ(site.FieldView(Field::kAddress), "b" + std::string(59, ' '));
}

struct TrimCase {
  std::string stored;
  std::string expected;
};

TEST(SiteRecordTrimmedField, RemovesTrailingSpacesOnly) {
  const TrimCase cases[] = {
      {"", ""},
      {"   ", ""},
      {" a  ", " a"},
      {"a b", "a b"},
      {"a\t", "a\t"},
      {Bytes("a\x00"), Bytes("a\x00")},
      {Bytes("\x00  "), Bytes("\x00")},
      {"\xFF ", "\xFF"},
      {"x\x1A", "x\x1A"},
      {std::string(15, 'z'), std::string(15, 'z')},
  };
  for (const TrimCase& c : cases) {
    SCOPED_TRACE(c.stored);
    SiteRecord site;
    site.StoreField(Field::kSiteType, c.stored);
    EXPECT_EQ(site.TrimmedField(Field::kSiteType), c.expected);
  }
}

struct EmptyCase {
  std::string name;
  std::string address;
  std::string comment;
  bool expected;
};

// All fields at once must give what trimming each one gives: every length
// of text in every field (so the last byte of text falls on every place of
// the record, the edges of its 64-byte words included), with spaces inside
// the text and bytes next to a space's code after it.
TEST(SiteRecordTrimmedFields, AgreeWithTrimmingEachField) {
  const std::string fillers[] = {"x", "a b", "\x1F", "\x21", std::string(1, '\0'), "\xA0", "  y"};
  for (const Field target : kAllFields) {
    for (int length = 0; length <= FieldWidth(target); ++length) {
      for (const std::string& filler : fillers) {
        SiteRecord record;
        std::string text;
        while (static_cast<int>(text.size()) < length) text += filler;
        text.resize(static_cast<size_t>(length));
        record.StoreField(target, text);
        // The other fields hold text of their own, so that no field's
        // answer can come from its neighbour.
        for (const Field other : kAllFields) {
          if (other != target) record.StoreField(other, "o");
        }
        const auto fields = record.TrimmedFields();
        for (const Field f : kAllFields) {
          ASSERT_EQ(fields[static_cast<size_t>(f)], TrimTrailingSpaces(record.FieldView(f)))
              << "field " << static_cast<int>(f) << ", text of " << length << " in field "
              << static_cast<int>(target) << ", filler " << static_cast<int>(filler[0]);
          EXPECT_EQ(fields[static_cast<size_t>(f)].data(),
                    record.FieldView(f).data());  // a view into the record
        }
      }
    }
  }
  // Whole fields of text, and a record of nothing but spaces.
  SiteRecord full;
  for (const Field f : kAllFields) full.StoreField(f, std::string(FieldWidth(f), 'z'));
  for (const Field f : kAllFields)
    EXPECT_EQ(full.TrimmedFields()[static_cast<size_t>(f)].size(),
              static_cast<size_t>(FieldWidth(f)));
  for (const std::string_view field : SiteRecord().TrimmedFields()) EXPECT_TRUE(field.empty());
}

TEST(SiteRecordBothNameAndAddressEmpty, LooksAtNameAndAddressOnly) {
  const EmptyCase cases[] = {
      {"", "", "", true},
      {"   ", "  ", "a comment", true},
      {"n", "", "", false},
      {"", "a", "", false},
      {"", std::string(59, ' ') + "a", "", false},
      {Bytes("\x00"), "", "", false},
  };
  for (const EmptyCase& c : cases) {
    SCOPED_TRACE(c.name + "|" + c.address + "|" + c.comment);
    const SiteRecord site = MakeSite({c.name, c.address, "", "", "", c.comment});
    EXPECT_EQ(site.BothNameAndAddressEmpty(), c.expected);
  }
}

// --- Mark table --------------------------------------------------------------

TEST(MarkTable, EmptyTableHasNothingToMark) {
  MarkTable marks;
  EXPECT_EQ(marks.count(), 0);
  EXPECT_FALSE(marks.AnyMarked());
  marks.Toggle(1);
  marks.Clear();
  EXPECT_FALSE(marks.IsMarked(1));
  EXPECT_FALSE(marks.AnyMarked());
}

TEST(MarkTable, ToggleStoresTheRecordNumberOrZero) {
  MarkTable marks(10);
  marks.Toggle(7);
  EXPECT_EQ(marks.Entry(7), 7);
  EXPECT_TRUE(marks.IsMarked(7));
  EXPECT_FALSE(marks.IsMarked(6));
  marks.Toggle(7);
  EXPECT_EQ(marks.Entry(7), 0);
  EXPECT_FALSE(marks.IsMarked(7));
}

TEST(MarkTable, NumbersOutsideTheTableAreNeverMarked) {
  MarkTable marks(3);
  for (int n : {-1, 0, 4, 40000}) {
    SCOPED_TRACE(n);
    marks.Toggle(n);
    EXPECT_FALSE(marks.IsMarked(n));
    EXPECT_EQ(marks.Entry(n), 0);
  }
  EXPECT_FALSE(marks.AnyMarked());
}

struct AnyCase {
  int count;
  std::vector<int> toggles;
  bool expected;
};

TEST(MarkTable, AnyMarkedSeesEveryEntry) {
  const AnyCase cases[] = {
      {5, {}, false},     {5, {1}, true},       {5, {5}, true},
      {5, {3, 3}, false}, {5, {2, 4, 2}, true}, {5, {6}, false},
  };
  for (const AnyCase& c : cases) {
    MarkTable marks(c.count);
    for (int n : c.toggles) marks.Toggle(n);
    EXPECT_EQ(marks.AnyMarked(), c.expected) << "toggles: " << ::testing::PrintToString(c.toggles);
  }
}

TEST(MarkTable, ResizeDropsEntriesAboveAndStartsNewOnesUnmarked) {
  MarkTable marks(10);
  marks.Toggle(3);
  marks.Toggle(9);
  marks.Resize(5);
  EXPECT_EQ(marks.count(), 5);
  EXPECT_TRUE(marks.IsMarked(3));
  EXPECT_FALSE(marks.IsMarked(9));

  // Growing back does not bring the dropped mark back.
  marks.Resize(10);
  EXPECT_EQ(marks.count(), 10);
  EXPECT_TRUE(marks.IsMarked(3));
  for (int n = 4; n <= 10; ++n) EXPECT_FALSE(marks.IsMarked(n)) << n;

  marks.Resize(0);
  EXPECT_EQ(marks.count(), 0);
  EXPECT_FALSE(marks.AnyMarked());
}

TEST(MarkTable, ClearUnmarksEverythingAndKeepsTheCount) {
  MarkTable marks(4);
  for (int n = 1; n <= 4; ++n) marks.Toggle(n);
  marks.Clear();
  EXPECT_EQ(marks.count(), 4);
  EXPECT_FALSE(marks.AnyMarked());
  marks.Toggle(2);
  EXPECT_EQ(marks.Entry(2), 2);
}

TEST(MarkTable, HoldsTheLargestRecordNumberAsItsOwnValue) {
  MarkTable marks(32767);
  marks.Toggle(32767);
  EXPECT_EQ(marks.Entry(32767), 32767);
  marks.Resize(40000);
  EXPECT_EQ(marks.count(), 32767);
  marks.Resize(-3);
  EXPECT_EQ(marks.count(), 0);
}

// --- List lines --------------------------------------------------------------

struct ListLineCase {
  const char* what;
  int number;
  bool marked;
  std::string name;
  std::string address;
  std::string expected;
};

TEST(ListLine, NumberNameAndAddressColumns) {
  const std::string addr50 = std::string(49, 'a') + "Z";
  const ListLineCase cases[] = {
      {"record 5 marked", 5, true, "Example", "http://example.com/",
       "* 5 Example" + std::string(19, ' ') + "http://example.com/" + std::string(31, ' ')},
      {"one digit unmarked", 1, false, "A", "B",
       " 1 A" + std::string(25, ' ') + "B" + std::string(49, ' ')},
      {"two digits", 12, false, "", "", " 12 " + std::string(76, ' ')},
      {"five digits", 32767, true, "n", "", "* 32767 n" + std::string(75, ' ')},
      {"name cut at 26", 3, false, std::string(26, 'x') + "cut", "",
       " 3 " + std::string(26, 'x') + std::string(50, ' ')},
      {"address cut at 50", 3, false, "", addr50 + "0123456789",
       " 3 " + std::string(26, ' ') + addr50},
  };
  for (const ListLineCase& c : cases) {
    SCOPED_TRACE(c.what);
    const SiteRecord site = MakeSite({c.name, c.address, "type", "user", "pass", "comment"});
    EXPECT_EQ(ListLine(site, c.number, c.marked), c.expected);
  }
}

TEST(ListLine, OneDigitLinesAre79WideAnd80WhenMarked) {
  const SiteRecord site = MakeSite({"n", "a", "", "", "", ""});
  EXPECT_EQ(ListLine(site, 9, false).size(), 79u);
  EXPECT_EQ(ListLine(site, 9, true).size(), 80u);
}

struct MarkedLineCase {
  std::string previous;
  std::string expected;
};

TEST(MarkedListLine, StarBeforeThePreviousLineWithoutTrailingSpaces) {
  const MarkedLineCase cases[] = {
      {" 5 Example     http://x     ", "* 5 Example     http://x"},
      {" 5 ", "* 5"},
      {"", "*"},
      {"    ", "*"},
  };
  for (const MarkedLineCase& c : cases) {
    EXPECT_EQ(MarkedListLine(c.previous), c.expected) << '"' << c.previous << '"';
  }
}

TEST(MarkedListLine, MatchesARebuiltMarkedLineUpToTrailingSpaces) {
  const SiteRecord sites_to_try[] = {
      MakeSite({"Example", "http://example.com", "", "", "", ""}),
      MakeSite({"", "only an address", "", "", "", ""}),
      MakeSite({std::string(32, 'N'), std::string(60, 'A'), "", "", "", ""}),
  };
  for (const SiteRecord& site : sites_to_try) {
    std::string rebuilt = ListLine(site, 42, true);
    rebuilt.erase(rebuilt.find_last_not_of(' ') + 1);
    EXPECT_EQ(MarkedListLine(ListLine(site, 42, false)), rebuilt);
  }
}

// --- Search field test -------------------------------------------------------

struct ContainsCase {
  const char* what;
  std::string field;
  std::string search;
  bool expected;
};

TEST(FieldContains, UpperCasedSubstringOfTrimmedTexts) {
  const ContainsCase cases[] = {
      {"upper needle", "webmail.example.org", "MAIL", true},
      {"lower needle", "WEBMAIL.example.org", "mail", true},
      {"mixed needle", "Webmail", "Mail", true},
      {"absent", "webmail", "post", false},
      {"at the start", "mail.example", "MAIL", true},
      {"at the end", "example.mail", "mail", true},
      {"needle longer than field", "mai", "mail", false},
      {"e acute finds E acute", "CAF\x90", "caf\x82", true},
      {"E acute finds e acute", "caf\x82", "CAF\x90", true},
      {"a umlaut both ways", "\x84", "\x8E", true},
      {"n tilde both ways", "\xA5", "\xA4", true},
      {"a acute has no capital", "\xA0", "\x85", false},
      {"brackets are not letters", "[x]", "{X}", false},
      {"at sign is not a letter", "`", "@", false},
      {"leading space must match", "example.com", " com", false},
      {"leading space matches", "example com", " com", true},
      {"search trailing spaces ignored", "example.com", "com" + std::string(32, ' '), true},
      {"full-width field", "a.com" + std::string(55, ' '), "COM", true},
      {"inner spaces count", "a  b", "a b", false},
  };
  for (const ContainsCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FieldContains(c.field, c.search), c.expected);
  }
}

TEST(FieldContains, EmptySearchOccursEverywhere) {
  EXPECT_TRUE(FieldContains("anything", std::string(35, ' ')));
  EXPECT_TRUE(FieldContains(std::string(15, ' '), ""));
}

}  // namespace
}  // namespace sites
