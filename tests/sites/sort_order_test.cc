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

TEST(SortRecords, ReversedTableComesOutAscending) {
  std::vector<SiteRecord> table = ReferenceSorted(RandomTable(5000, 8));
  const std::vector<SiteRecord> expected = table;
  std::reverse(table.begin(), table.end());
  SortRecords(table);
  EXPECT_TRUE(table == expected);
}

}  // namespace
}  // namespace sites
