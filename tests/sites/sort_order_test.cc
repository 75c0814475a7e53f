#include "sites/sort_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "sites/site_builder.h"

namespace sites {
namespace {

using testing::FieldTexts;
using testing::MakeSite;
using testing::TextsOf;

// --- The comparison ----------------------------------------------------------

struct LessCase {
  const char* what;
  int position;  // byte where the two records differ
  uint8_t lower;
  uint8_t higher;
};

TEST(RecordLess, FirstDifferingByteDecidesAsUnsignedCode) {
  const LessCase cases[] = {
      {"first byte", 0, 'A', 'a'},
      {"inside the first eight bytes", 7, '0', '9'},
      {"just past the first eight", 8, ' ', '!'},
      {"address", 40, 'a', 'b'},
      {"last byte of the comment", kRecordSize - 1, 0x00, 0x01},
      {"high bytes after ASCII", 3, 0x7F, 0x80},
      {"highest byte", 100, 0xFE, 0xFF},
  };
  for (const LessCase& c : cases) {
    SCOPED_TRACE(c.what);
    SiteRecord low, high;
    low.bytes[c.position] = c.lower;
    high.bytes[c.position] = c.higher;
    EXPECT_TRUE(RecordLess(low, high));
    EXPECT_FALSE(RecordLess(high, low));
  }
}

TEST(RecordLess, IdenticalRecordsAreNotLess) {
  const SiteRecord a = MakeSite({"same", "same", "", "", "", ""});
  const SiteRecord b = a;
  EXPECT_FALSE(RecordLess(a, b));
  EXPECT_FALSE(RecordLess(b, a));
}

// --- Sorting small tables by their fields ------------------------------------

struct OrderCase {
  const char* what;
  std::vector<FieldTexts> input;
  std::vector<FieldTexts> expected;
};

FieldTexts Named(std::string name, std::string address = "") {
  return {std::move(name), std::move(address), "", "", "", ""};
}

std::vector<SiteRecord> MakeSites(const std::vector<FieldTexts>& texts) {
  std::vector<SiteRecord> out;
  for (const FieldTexts& t : texts) out.push_back(MakeSite(t));
  return out;
}

std::vector<FieldTexts> TextsOfAll(const std::vector<SiteRecord>& records) {
  std::vector<FieldTexts> out;
  for (const SiteRecord& r : records) out.push_back(TextsOf(r));
  return out;
}

std::vector<uint8_t> PackedBytes(const std::vector<SiteRecord>& records) {
  std::vector<uint8_t> block;
  for (const SiteRecord& r : records) block.insert(block.end(), r.bytes.begin(), r.bytes.end());
  return block;
}

std::vector<SiteRecord> Unpack(const std::vector<uint8_t>& block) {
  std::vector<SiteRecord> out(block.size() / kRecordSize);
  for (size_t i = 0; i < out.size(); ++i) {
    std::memcpy(out[i].bytes.data(), block.data() + i * kRecordSize, kRecordSize);
  }
  return out;
}

const std::vector<OrderCase>& OrderCases() {
  static const std::vector<OrderCase> cases = {
      {"capitals first",
       {Named("b"), Named("B"), Named("a")},
       {Named("B"), Named("a"), Named("b")}},
      {"Zeta before alpha", {Named("alpha"), Named("Zeta")}, {Named("Zeta"), Named("alpha")}},
      {"same name: by address",
       {Named("x", "b.org"), Named("x", "a.org")},
       {Named("x", "a.org"), Named("x", "b.org")}},
      {"empty name first",
       {Named("a"), Named("", "only.address"), Named("0")},
       {Named("", "only.address"), Named("0"), Named("a")}},
      {"prefix before longer name",
       {Named("abc"), Named("ab"), Named("abcd")},
       {Named("ab"), Named("abc"), Named("abcd")}},
      {"digits before letters", {Named("A"), Named("9")}, {Named("9"), Named("A")}},
      {"high bytes after ASCII",
       {Named("\x82t\x82"), Named("~"), Named("z")},
       {Named("z"), Named("~"), Named("\x82t\x82")}},
      {"names alike past eight bytes",
       {Named("longname-2"), Named("longname-1")},
       {Named("longname-1"), Named("longname-2")}},
      {"names alike but for their last byte",
       {Named(std::string(31, 'n') + "b"), Named(std::string(31, 'n') + "a")},
       {Named(std::string(31, 'n') + "a"), Named(std::string(31, 'n') + "b")}},
      {"whole names alike: the address decides",
       {Named(std::string(32, 'n'), "b.org"), Named(std::string(32, 'n'), "a.org")},
       {Named(std::string(32, 'n'), "a.org"), Named(std::string(32, 'n'), "b.org")}},
      {"only the comment differs",
       {{"n", "a", "t", "u", "p", "comment 2"}, {"n", "a", "t", "u", "p", "comment 1"}},
       {{"n", "a", "t", "u", "p", "comment 1"}, {"n", "a", "t", "u", "p", "comment 2"}}},
      {"already in order",
       {Named("a"), Named("b"), Named("c")},
       {Named("a"), Named("b"), Named("c")}},
      {"duplicates kept",
       {Named("d"), Named("c"), Named("d"), Named("c")},
       {Named("c"), Named("c"), Named("d"), Named("d")}},
      {"one record", {Named("only")}, {Named("only")}},
      {"no records", {}, {}},
  };
  return cases;
}

TEST(SortRecords, OrdersByWholeRecord) {
  for (const OrderCase& c : OrderCases()) {
    SCOPED_TRACE(c.what);
    std::vector<SiteRecord> records = MakeSites(c.input);
    SortRecords(records);
    EXPECT_EQ(TextsOfAll(records), c.expected);
  }
}

TEST(SortRecordBlock, OrdersByWholeRecord) {
  for (const OrderCase& c : OrderCases()) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> block = PackedBytes(MakeSites(c.input));
    SortRecordBlock(block);
    EXPECT_EQ(TextsOfAll(Unpack(block)), c.expected);
  }
}

TEST(SortRecordBlock, LeavesBytesAfterTheLastWholeRecordAlone) {
  std::vector<uint8_t> block = PackedBytes(MakeSites({Named("c"), Named("a"), Named("b")}));
  const std::vector<uint8_t> tail = {'t', 'a', 'i', 'l', 0x00};
  block.insert(block.end(), tail.begin(), tail.end());

  SortRecordBlock(block);

  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), block.end() - tail.size()));
  block.resize(block.size() - tail.size());
  EXPECT_EQ(TextsOfAll(Unpack(block)),
            (std::vector<FieldTexts>{Named("a"), Named("b"), Named("c")}));
}

// --- Large tables against a plain reference sort -----------------------------

// Records drawn from a small alphabet, so that long shared prefixes and exact
// duplicates are common; some differ only far into the record.
std::vector<SiteRecord> RandomTable(size_t count, uint32_t seed) {
  std::mt19937 rng(seed);
  const std::string alphabet = "aAbB \x82\xFF";
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> shape(0, 3);
  std::vector<SiteRecord> table(count);
  for (SiteRecord& r : table) {
    switch (shape(rng)) {
      case 0:  // short random name only
        for (int i = 0; i < 3; ++i) r.bytes[i] = static_cast<uint8_t>(alphabet[pick(rng)]);
        break;
      case 1:  // shared name, differs late
        r.bytes[0] = 'S';
        r.bytes[kRecordSize - 1 - pick(rng)] = static_cast<uint8_t>(alphabet[pick(rng)]);
        break;
      default:  // every byte random
        for (uint8_t& b : r.bytes) b = static_cast<uint8_t>(alphabet[pick(rng)]);
    }
  }
  return table;
}

std::vector<SiteRecord> ReferenceSorted(std::vector<SiteRecord> table) {
  std::sort(table.begin(), table.end(), [](const SiteRecord& a, const SiteRecord& b) {
    return a.bytes < b.bytes;  // std::array compares its uint8_t elements in order
  });
  return table;
}

struct SizeCase {
  size_t count;
  uint32_t seed;
};

TEST(SortRecords, AgreesWithAReferenceSortOnLargeTables) {
  for (const SizeCase c :
       {SizeCase{2, 1}, SizeCase{341, 2}, SizeCase{1000, 3}, SizeCase{32767, 4}}) {
    SCOPED_TRACE(c.count);
    std::vector<SiteRecord> table = RandomTable(c.count, c.seed);
    const std::vector<SiteRecord> expected = ReferenceSorted(table);
    SortRecords(table);
    EXPECT_TRUE(table == expected);
  }
}

TEST(SortRecordBlock, AgreesWithAReferenceSortOnLargeTables) {
  for (const SizeCase c : {SizeCase{2, 5}, SizeCase{341, 6}, SizeCase{32767, 7}}) {
    SCOPED_TRACE(c.count);
    const std::vector<SiteRecord> table = RandomTable(c.count, c.seed);
    std::vector<uint8_t> block = PackedBytes(table);
    SortRecordBlock(block);
    EXPECT_TRUE(Unpack(block) == ReferenceSorted(table));
  }
}

// --- Tables like users keep, against the whole-record comparison -------------

// The order as it has always been defined: whole records compared byte by
// byte as unsigned codes, with a stable sort so that the expected table is
// one fixed sequence.
bool OldRecordLess(const SiteRecord& a, const SiteRecord& b) {
  return std::memcmp(a.bytes.data(), b.bytes.data(), kRecordSize) < 0;
}

std::vector<SiteRecord> OldSorted(std::vector<SiteRecord> table) {
  std::stable_sort(table.begin(), table.end(), OldRecordLess);
  return table;
}

// Sites as a user's table holds them, space-filled: brands with many
// services (names alike in their first 8, 16 or 24 bytes and past the name),
// code page 437 letters and box characters, names of spaces only, names that
// differ only in case, the same site twice, and sites whose name and address
// agree and whose last fields decide.
std::vector<SiteRecord> UserLikeTable(size_t count, uint32_t seed) {
  std::mt19937 rng(seed);
  const std::vector<std::string> brands = {
      "Google",
      "google",
      "Amazon Web Services",
      "Amazon Web Services Console",
      "\x81"
      "ber Bank",
      "\x9a",
      "\x8e\x84\x94",
      "Zeitung",
      "zeitung",
      "a",
      "",
      std::string(26, ' '),
      std::string(26, 'M'),
      "Bank \xb3 \xdb",
      "\xe1\xe1",
      "~",
  };
  const std::vector<std::string> services = {"",         " Mail", " Drive", " Mail ",
                                             " M\x82il", "-1",    "-2"};
  const std::vector<std::string> smalls = {"", "a", "A", "b", " ", "\xff", "\x80", "z"};
  auto pick = [&rng](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
  };
  std::vector<SiteRecord> table;
  table.reserve(count);
  while (table.size() < count) {
    if (!table.empty() && rng() % 8 == 0) {  // the same site again
      table.push_back(table[rng() % table.size()]);
      continue;
    }
    std::string name = pick(brands) + pick(services);
    if (name.size() > 26) name.resize(26);
    table.push_back(MakeSite({name, pick(smalls) + "example.org" + pick(smalls), pick(smalls),
                              pick(smalls), pick(smalls), pick(smalls)}));
  }
  return table;
}

TEST(SortRecords, KeepsTheWholeRecordOrderOnTablesUsersKeep) {
  for (const SizeCase c : {SizeCase{47, 11}, SizeCase{48, 12}, SizeCase{340, 13},
                           SizeCase{4096, 14}, SizeCase{32767, 15}}) {
    SCOPED_TRACE(c.count);
    const std::vector<SiteRecord> table = UserLikeTable(c.count, c.seed);
    const std::vector<SiteRecord> expected = OldSorted(table);
    std::vector<SiteRecord> sorted = table;
    SortRecords(sorted);
    EXPECT_TRUE(sorted == expected);
    std::vector<uint8_t> block = PackedBytes(table);
    SortRecordBlock(block);
    EXPECT_TRUE(Unpack(block) == expected);
  }
}

// Records that agree up to one byte anywhere in the record, that byte taking
// every value: each eight-byte step of the sort and each byte within a step
// is where some pair is decided.
TEST(SortRecords, KeepsTheWholeRecordOrderWhereRecordsDifferInOneByte) {
  std::mt19937 rng(16);
  for (const int seed_byte : {0x20, 0x00, 0xFF}) {
    SCOPED_TRACE(seed_byte);
    std::vector<SiteRecord> table;
    for (size_t position = 0; position < kRecordSize; ++position) {
      for (int value = 0; value < 256; value += 1 + static_cast<int>(rng() % 40)) {
        SiteRecord r;
        r.bytes.fill(static_cast<uint8_t>(seed_byte));
        r.bytes[position] = static_cast<uint8_t>(value);
        table.push_back(r);
      }
    }
    std::shuffle(table.begin(), table.end(), rng);
    const std::vector<SiteRecord> expected = OldSorted(table);
    SortRecords(table);
    EXPECT_TRUE(table == expected);
  }
}

TEST(SortRecords, ReversedTableComesOutAscending) {
  std::vector<SiteRecord> table = ReferenceSorted(RandomTable(5000, 8));
  const std::vector<SiteRecord> expected = table;
  std::reverse(table.begin(), table.end());
  SortRecords(table);
  EXPECT_TRUE(table == expected);
}

}  // namespace
}  // namespace sites
