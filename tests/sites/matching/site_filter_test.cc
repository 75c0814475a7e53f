// The list filter over a table in memory: what matches (the search's
// case-blind comparison, the five fields, never the password), that no match
// runs across two fields, and that narrowing as the user types gives the same
// records as filtering afresh, also when keys are taken back and the table is
// folded in steps; the same over a long-field table, folded by Unicode.
#include "sites/matching/site_filter.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "support/long_table_fixture.h"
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
    {"Caf\x82 du Nord", "cafe.example", "Food", "", "", "bookings"},  // Café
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
      {"MAIL", {1}},  // name, address and type of 1; 4's password is not searched
      {"mail", {1}},
      {"jane", {1, 3}},  // user names, either case
      {"\x90", {2}},     // É finds é
      {"CAF\x90", {2}},
      {"bookings", {2}},  // comment
      {"money", {3}},     // type
      {"hunter", {}},     // passwords are never searched
      {"example", {1, 2, 3, 4}},
      {" du", {2}},      // a leading space is part of the text
      {"nord   ", {2}},  // trailing spaces are not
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

TEST(SiteFilterTest, OnlyLettersChangeCase) {
  // The neighbours of a..z and A..Z in the character table stay as they are.
  SiteFilter filter;
  filter.Load(Table({{"`{az}"}, {"@[AZ]"}, {"\x84\x94\x81"}}));  // äöü
  EXPECT_EQ(Shown(filter, "AZ"), (std::vector<int16_t>{1, 2}));
  EXPECT_EQ(Shown(filter, "`{"), (std::vector<int16_t>{1}));
  EXPECT_EQ(Shown(filter, "@["), (std::vector<int16_t>{2}));
  EXPECT_EQ(Shown(filter, "z}"), (std::vector<int16_t>{1}));
  EXPECT_EQ(Shown(filter, "\x8e\x99\x9a"), (std::vector<int16_t>{3}));  // ÄÖÜ
}

TEST(SiteFilterTest, TypingAndErasingAgreeWithAFreshFilter) {
  std::vector<SiteFields> sites;
  for (int i = 0; i < 300; ++i)
    sites.push_back({"site " + std::to_string(i), "http://s" + std::to_string(i * 7) + ".example"});
  const std::vector<uint8_t> table = Table(sites);
  // \b takes the last character back.
  for (const std::string script :
       {"s21\b\b\b1", "s21\b7\b\b\b1", "1\b21\bs\b\bs2", "e 1\b\b\b\b9"}) {
    SiteFilter typed;
    typed.Load(table);
    std::string text;
    for (const char c : script) {
      if (c == '\b') {
        if (!text.empty()) text.pop_back();
      } else {
        text.push_back(c);
      }
      typed.SetText(text);
      SiteFilter fresh;
      fresh.Load(table);
      fresh.SetText(text);
      EXPECT_EQ(typed.shown(), fresh.shown()) << script << ": " << text;
    }
  }
}

TEST(SiteFilterTest, FoldingInStepsShowsTheRecordsAsFolded) {
  const std::vector<uint8_t> before = Table({{"alpha"}, {"beta"}, {"gamma"}});
  SiteFilter filter;
  filter.Reset(3);
  filter.FoldRecords(1, std::span<const uint8_t>(before).first(2 * kRecordSize));
  filter.SetText("a");
  // Record 3 was never folded: it matches nothing.
  EXPECT_EQ(filter.shown(), (std::vector<int16_t>{1, 2}));

  // One record changes (an edit): the text kept applies to the new record,
  // and taking a key back does not bring back what it held before.
  filter.SetText("al");
  EXPECT_EQ(filter.shown(), (std::vector<int16_t>{1}));
  const std::vector<uint8_t> edited = Table({{"omega"}});
  filter.FoldRecords(1, edited);
  filter.FoldRecords(3, std::span<const uint8_t>(before).subspan(2 * kRecordSize));
  filter.Refilter();
  EXPECT_TRUE(filter.shown().empty());
  filter.SetText("a");
  EXPECT_EQ(filter.shown(), (std::vector<int16_t>{1, 2, 3}));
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

// A long-field table in the state, as the program holds one.
void HoldLong(SiteState& state, const std::vector<std::vector<std::string>>& sites) {
  state.layout = Layout::kLong;
  state.long_table.Assign(testing_support::MakeLongTable(sites));
  state.record_count = static_cast<int16_t>(sites.size());
}

TEST(SiteFilterTest, LongTablesMatchByFoldedUnicode) {
  SiteState state;
  HoldLong(state, testing_support::ManyScriptSites());
  SiteFilter filter;
  filter.Load(state);
  EXPECT_EQ(filter.layout(), Layout::kLong);
  EXPECT_EQ(filter.total(), 5);
  struct Case {
    const char* text;
    std::vector<int16_t> records;
  };
  const Case cases[] = {
      {"ÉCOLE", {2}},  // stored from NFD, kept as NFC
      {"ecole", {2}},
      {"e\xCC\x81"
       "cole",
       {2}},  // typed in NFD
      {"STRASSE", {4}},
      {"銀行", {1}},
      {"山田", {1}},  // user name
      {"🍕", {3}},     // name and comment, one line
      {"ÉLÈVE", {2}},
      {"パスワード", {}},  // passwords are never searched
      {"geheim", {}},
      {"wegHTTPS", {}},  // no match across two fields
      {"USER@EXAMPLE", {5}},
      {"https://", {1, 2, 3, 4, 5}},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", {5}},  // far into a long address
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(filter, c.text), c.records) << c.text;
}

TEST(SiteFilterTest, LongTypingAndEditsAgreeWithAFreshFilter) {
  SiteState state;
  std::vector<std::vector<std::string>> sites;
  for (int i = 0; i < 200; ++i)
    sites.push_back({(i % 3 == 0 ? "Café " : "東京 ") + std::to_string(i), "https://x.example"});
  HoldLong(state, sites);
  SiteFilter typed;
  typed.Load(state);
  const auto agree = [&](const std::string& text) {
    typed.SetText(text);
    SiteFilter fresh;
    fresh.Load(state);
    fresh.SetText(text);
    EXPECT_EQ(typed.shown(), fresh.shown()) << text;
  };
  for (const std::string text : {"C", "CA", "CAF", "CAFÉ", "CAFÉ 1", "CAFÉ", "東", "東京 1"})
    agree(text);
  // An edit of one site: the text kept applies to the site as it now is.
  typed.SetText("cafe 3");
  EXPECT_EQ(typed.shown(), (std::vector<int16_t>{4, 31, 34, 37, 40}));
  Site edited = SiteFromLong(state.long_table.Site(3));
  edited.Text(Field::kSiteName) = "Tee 3";
  state.long_table.ReplaceSite(3, LongFromSite(edited), nullptr);
  typed.FoldSite(4, edited);
  typed.Refilter();
  EXPECT_EQ(typed.shown(), (std::vector<int16_t>{31, 34, 37, 40}));
  agree("cafe");
  agree("TEE");
  EXPECT_EQ(typed.shown(), (std::vector<int16_t>{4}));
}

// Keys as the filter line gives them: a character typed, \b taking the last
// back, or a whole text pasted at once ("+text").
std::vector<std::string> TextsOfScript(const std::vector<std::string>& script) {
  std::vector<std::string> texts;
  std::string text;
  for (const std::string& step : script) {
    if (step == "\b") {
      if (!text.empty()) text.pop_back();
    } else if (step.starts_with("+")) {
      text += step.substr(1);
    } else {
      text += step;
    }
    texts.push_back(text);
  }
  return texts;
}

// The records a filter made afresh shows, decided in full.
template <class Load>
std::vector<int16_t> FullScan(const Load& load, const std::string& text) {
  SiteFilter fresh;
  load(fresh);
  fresh.SetText(text);
  return fresh.shown();
}

// Each text set with a small budget: what is shown is at every moment the
// full scan's answer among the records decided so far, and once continued
// to the end exactly the full scan's answer.
template <class Load>
void ExpectBoundedAgreesWithFullScan(const Load& load, const std::vector<std::string>& script) {
  for (const size_t budget : {size_t{1}, size_t{40}, size_t{700}, size_t{5000}}) {
    SiteFilter typed;
    load(typed);
    int step = 0;
    for (const std::string& text : TextsOfScript(script)) {
      typed.SetText(text, budget);
      const std::vector<int16_t> full = FullScan(load, text);
      // Some keys come before the last one's work is done, some after.
      for (int k = 0; k < step % 3 && !typed.complete(); ++k) typed.Continue(budget);
      std::vector<int16_t> decided;
      for (const int16_t r : full)
        if (r <= typed.decided()) decided.push_back(r);
      EXPECT_EQ(typed.shown(), decided) << budget << " '" << text << "' to " << typed.decided();
      if (step % 4 == 3) {
        while (!typed.complete()) typed.Continue(budget);
        EXPECT_EQ(typed.shown(), full) << budget << " '" << text << "'";
      }
      ++step;
    }
    while (!typed.complete()) typed.Continue(budget);
    EXPECT_EQ(typed.shown(), FullScan(load, typed.text())) << budget;
  }
}

std::vector<SiteFields> ManySites(int count) {
  std::vector<SiteFields> sites;
  for (int i = 0; i < count; ++i) {
    sites.push_back({"Site " + std::to_string(i), "http://s" + std::to_string(i * 7) + ".example",
                     i % 5 == 0 ? "Mail" : "", "user" + std::to_string(i % 13), "pw",
                     i % 9 == 0 ? "note 17" : ""});
  }
  return sites;
}

const std::vector<std::vector<std::string>> kScripts = {
    {"s", "1", "7", "\b", "2", "\b", "\b", "\b", "e"},
    {"+site 1", "\b", "\b", "+E 2", "\b", "\b", "\b", "+e 99"},  // pasted
    {"7", "+.ex", "\b", "\b", "\b", "1", "7", "\b", "\b", "n", "o"},
    {"M", "A", "I", "L", "\b", "\b", "\b", "\b", "+user1", "2"},
};

TEST(SiteFilterTest, BoundedNarrowingAndWideningAgreeWithAFullScan) {
  const std::vector<uint8_t> table = Table(ManySites(400));
  for (const auto& script : kScripts)
    ExpectBoundedAgreesWithFullScan([&](SiteFilter& f) { f.Load(table); }, script);

  SiteState state;
  std::vector<std::vector<std::string>> long_sites;
  for (const SiteFields& site : ManySites(300)) {
    long_sites.push_back(site);
    if (long_sites.size() % 4 == 0) long_sites.back()[0] += " Café 東京";
  }
  HoldLong(state, long_sites);
  for (const auto& script : kScripts)
    ExpectBoundedAgreesWithFullScan([&](SiteFilter& f) { f.Load(state); }, script);
  ExpectBoundedAgreesWithFullScan([&](SiteFilter& f) { f.Load(state); },
                                  {"+CAFE", " ", "\b", "+ 東", "京", "\b", "\b", "\b", "\b"});
}

TEST(SiteFilterTest, ATableChangedWhileFilteredInStepsIsFilteredAsItNowIs) {
  std::vector<SiteFields> sites = ManySites(400);
  const std::vector<uint8_t> before = Table(sites);
  SiteFilter filter;
  filter.Load(before);
  filter.SetText("s1", 50);
  ASSERT_FALSE(filter.complete());
  // Sites change, some past what the budget decided: records 16 and 201
  // (addresses s105 and s1400) lose the text, record 391 gains it.
  sites[15][1] = "p.example";
  sites[200][1] = "x.example";
  sites[390][1] = "s1.example";
  const std::vector<uint8_t> after = Table(sites);
  for (const int r : {16, 201, 391}) {
    filter.FoldRecords(r, std::span<const uint8_t>(after).subspan(
                              static_cast<size_t>(r - 1) * kRecordSize, kRecordSize));
  }
  filter.Refilter();
  EXPECT_TRUE(filter.complete());
  const auto fresh = [&](const std::string& text) {
    return FullScan([&](SiteFilter& f) { f.Load(after); }, text);
  };
  EXPECT_EQ(filter.shown(), fresh("s1"));
  EXPECT_EQ(filter.LineOfRecord(16), 0);
  EXPECT_EQ(filter.LineOfRecord(201), 0);
  EXPECT_GE(filter.LineOfRecord(391), 1);
  // Typing and taking back over the changed table, in steps again.
  for (const std::string text : {"s1.", "s1", "s", "s3", "s"}) {
    filter.SetText(text, 64);
    while (!filter.complete()) filter.Continue(64);
    EXPECT_EQ(filter.shown(), fresh(text)) << text;
  }
}

}  // namespace
}  // namespace sites
