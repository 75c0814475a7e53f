// The list filter over a table in memory: what matches (the search's
// case-blind comparison, the five fields, never the password), that no match
// runs across two fields, and that narrowing as the user types gives the same
// records as filtering afresh.
#include "sites/site_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_fixture.h"

namespace sites {
namespace {

using testing_support::SiteFields;
using testing_support::TableBytes;

std::vector<uint8_t> Table(const std::vector<SiteFields>& sites) {
  const std::string bytes = TableBytes(sites);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<int16_t> Shown(SiteFilter& filter, const std::string& text) {
  filter.SetText(text);
  return filter.shown();
}

const std::vector<SiteFields> kSites = {
    {"Example Mail", "http://mail.example.com", "Mail", "jane", "hunter2", "daily"},
    {"Caf\x82 du Nord", "cafe.example", "Food", "", "", "bookings"},   // Café
    {"Bank", "https://bank.example", "Money", "JANE.DOE", "s3cret", ""},
    {"News", "news.example", "Read", "", "mailpass", "no account"},
};

TEST(SiteFilterTest, MatchesFiveFieldsWithoutCase) {
  SiteFilter filter;
  filter.Load(Table(kSites));
  EXPECT_EQ(filter.total(), 4);
  struct Case {
    const char* text;
    std::vector<int16_t> records;
  };
  const Case cases[] = {
      {"MAIL", {1}},              // name, address and type of 1; 4's password is not searched
      {"mail", {1}},
      {"jane", {1, 3}},           // user names, either case
      {"\x90", {2}},              // É finds é
      {"CAF\x90", {2}},
      {"bookings", {2}},          // comment
      {"money", {3}},             // type
      {"hunter", {}},             // passwords are never searched
      {"example", {1, 2, 3, 4}},
      {" du", {2}},               // a leading space is part of the text
      {"nord   ", {2}},           // trailing spaces are not
      {"zzz", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(filter, c.text), c.records) << c.text;
}

TEST(SiteFilterTest, NoMatchAcrossTwoFields) {
  // Name "ab" ends its field padded; "b" + spaces + the address's "c" is not
  // a text of any one field, and neither is the end of one field run into
  // the next when a field is full.
  const std::string full_name(32, 'x');
  SiteFilter filter;
  filter.Load(Table({{"ab", "c"}, {full_name, "yz"}}));
  EXPECT_TRUE(Shown(filter, "b  ").size() == 1u);  // "b" after trimming
  EXPECT_TRUE(Shown(filter, "xy").empty());
  EXPECT_EQ(Shown(filter, "xx"), (std::vector<int16_t>{2}));
}

TEST(SiteFilterTest, EmptyTextShowsAllAndLinesMapToRecords) {
  SiteFilter filter;
  filter.Load(Table(kSites));
  filter.SetText("   ");
  EXPECT_FALSE(filter.active());
  EXPECT_EQ(filter.shown(), (std::vector<int16_t>{1, 2, 3, 4}));
  filter.SetText("jane");
  EXPECT_TRUE(filter.active());
  EXPECT_EQ(filter.RecordOfLine(1), 1);
  EXPECT_EQ(filter.RecordOfLine(2), 3);
  EXPECT_EQ(filter.RecordOfLine(3), 0);
  EXPECT_EQ(filter.RecordOfLine(0), 0);
  EXPECT_EQ(filter.LineOfRecord(3), 2);
  EXPECT_EQ(filter.LineOfRecord(2), 0);
}

TEST(SiteFilterTest, TypingAndErasingAgreeWithAFreshFilter) {
  std::vector<SiteFields> sites;
  for (int i = 0; i < 300; ++i)
    sites.push_back({"site " + std::to_string(i), "http://s" + std::to_string(i * 7) + ".example"});
  const std::vector<uint8_t> table = Table(sites);
  SiteFilter typed;
  typed.Load(table);
  const std::string word = "s21";
  std::string text;
  for (const char c : word + "\b\b\b1") {
    if (c == '\b') {
      text.pop_back();
    } else {
      text.push_back(c);
    }
    typed.SetText(text);
    SiteFilter fresh;
    fresh.Load(table);
    fresh.SetText(text);
    EXPECT_EQ(typed.shown(), fresh.shown()) << text;
  }
}

TEST(SiteFilterTest, LoadingAgainUsesTheNewTable) {
  SiteFilter filter;
  filter.Load(Table({{"alpha"}, {"beta"}}));
  filter.SetText("a");
  EXPECT_EQ(filter.shown(), (std::vector<int16_t>{1, 2}));
  // The same text over a changed table: the old matches are not narrowed.
  filter.Load(Table({{"gamma"}, {"xyz"}, {"delta"}}));
  EXPECT_EQ(filter.text(), "a");
  EXPECT_EQ(filter.shown(), (std::vector<int16_t>{1, 3}));
}

}  // namespace
}  // namespace sites
