#include "view/search.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "sites/data_file.h"
#include "support/long_table_fixture.h"
#include "toolkit/screen/keys.h"
#include "view/view_screen.h"

namespace {

using testing_support::SiteFields;
using view_testing::ViewScreenTest;

// Fields: name, address, type, user name, password, comment.
const std::vector<SiteFields> kTable = {
    {"Webmail", "http://mail.example.com", "Mail", "me", "", "my mail"},
    {"Caf\x82 Ol\x82", "http://cafe.example.org", "Food", "", "", "a com site"},
    {"News", "http://news.example.com", "Mail", "", "mailpw", "daily"},
    {"R\x90SUM\x90", "http://cv.example.net", "Jobs", "", "", ".com only"},
};

class SearchTest : public ViewScreenTest {
 protected:
  void SetString(const std::string& text) {
    view.search_string = platform::BlankBytes<35>();
    std::copy(text.begin(), text.end(), view.search_string.begin());
  }
  // Row 3 of the "Search Complete" window (6 x 60 inside a frame, centred:
  // its interior starts on screen row 10, column 11), read where a line of
  // this length is centred.
  std::string SummaryLine(size_t len) const {
    if (!ScreenHas("Search Complete") || !ScreenHas("Press any key to continue")) return "";
    const int col = 60 / 2 - static_cast<int>(len) / 2 + 1;
    return Text(12, 10 + col, static_cast<int>(len));
  }
};

// Each case lists the keys pressed in the record view on each site shown
// (one string of keys per showing); the titles of the showings and the
// summary line, if the pass reaches it, are what the user saw.
TEST_F(SearchTest, PassesShowEachMatchAndSumUp) {
  struct Case {
    const char* what;
    int mode;
    std::string search;
    std::vector<std::vector<int>> keys;  // per showing
    std::vector<int> shown;
    std::string summary;  // "": the pass ends without one
  };
  const int kEnter = tk::kKeyEnter;
  const std::vector<Case> cases = {
      {"upper", 2, "MAIL", {{kEnter}}, {1}, "Found  1 matches containing 'MAIL'"},
      {"lower", 2, "mail", {{kEnter}}, {1}, "Found  1 matches containing 'mail'"},
      {"mixed", 2, "Mail", {{kEnter}}, {1}, "Found  1 matches containing 'Mail'"},
      {"small e acute finds both",
       1,
       "\x82",
       {{kEnter}, {kEnter}},
       {2, 4},
       "Found  2 matches containing '\x82'"},
      {"capital E acute finds both",
       1,
       "\x90",
       {{kEnter}, {kEnter}},
       {2, 4},
       "Found  2 matches containing '\x90'"},
      {"leading space", 6, " com", {{kEnter}}, {2}, "Found  1 matches containing ' com'"},
      {"trailing spaces trimmed",
       3,
       "mail   ",
       {{kEnter}, {kEnter}},
       {1, 3},
       "Found  2 matches containing 'mail'"},
      {"password field", 5, "MAILPW", {{kEnter}}, {3}, "Found  1 matches containing 'MAILPW'"},
      {"all fields: each site once",
       7,
       "mail",
       {{kEnter}, {kEnter}},
       {1, 3},
       "Found  2 matches containing 'mail'"},
      {"nothing found", 1, "zzz", {}, {}, "Search string not found"},
      {"Esc stops", 2, "example", {{tk::kKeyEsc}}, {1}, ""},
      {"G stops", 2, "example", {{'N', 'G'}}, {1}, ""},
      {"g stops later", 2, "example", {{kEnter}, {'g'}}, {1, 2}, ""},
      {"moving back re-examines",
       3,
       "mail",
       {{kEnter}, {'B', 'B', kEnter}, {kEnter}},
       {1, 3, 3},
       "Found  3 matches containing 'mail'"},
      {"moving back past matches shows them again",
       2,
       "example",
       {{kEnter}, {kEnter}, {'B', 'B', kEnter}, {kEnter}, {kEnter}, {kEnter}},
       {1, 2, 3, 2, 3, 4},
       "Found  6 matches containing 'example'"},
      {"End then Return ends the pass",
       2,
       "example",
       {{tk::kKeyEnd, kEnter}},
       {1},
       "Found  1 matches containing 'example'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSites(kTable);
    SetString(c.search);
    std::vector<int> shown;
    std::string summary;
    for (const auto& keys : c.keys) {
      backend.PushAction([&] {
        const std::string title = Title();
        shown.push_back(title.empty() ? 0 : std::stoi(title.substr(16)));
      });
      for (int key : keys) backend.PushKey(key);
    }
    if (!c.summary.empty()) {
      backend.PushAction([&] {
        if (ScreenHas("Search Complete") && ScreenHas("Press any key to continue"))
          summary = SummaryLine(c.summary.size());
      });
      backend.PushKey('x');
    }
    // The pass returns by itself once the last key is used: no more waits.
    EXPECT_TRUE(Run([&] { view::SearchSites(ui, state, view, c.mode); }));
    EXPECT_TRUE(backend.script_done());
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(summary, c.summary);
    EXPECT_TRUE(toolkit.Windows().empty());
  }
}

// Moving back over matches already counted: Return on the second and
// third match shown, B twice on the fourth, then Return on each site shown.
// The pass goes on after the site then displayed, so sites 3 and 4 come and
// count again and the summary counts 11.
TEST_F(SearchTest, GoingBackOverMatchesShowsAndCountsThemAgain) {
  std::vector<SiteFields> table = {{"first"}};
  for (int i = 1; i <= 9; ++i) table.push_back({"site0" + std::to_string(i)});
  WriteSites(table);
  SetString("site0");
  std::vector<int> shown;
  const auto show = [&](std::vector<int> keys) {
    backend.PushAction([&] { shown.push_back(std::stoi(Title().substr(16))); });
    for (int key : keys) backend.PushKey(key);
  };
  show({tk::kKeyEnter});
  show({tk::kKeyEnter});
  show({'B', 'B', tk::kKeyEnter});
  for (int i = 0; i < 8; ++i) show({tk::kKeyEnter});
  const std::string expected = "Found  11 matches containing 'site0'";
  std::string summary;
  backend.PushAction([&] { summary = SummaryLine(expected.size()); });
  backend.PushKey(' ');
  EXPECT_TRUE(Run([&] { view::SearchSites(ui, state, view, 1); }));
  EXPECT_EQ(shown, (std::vector<int>{2, 3, 4, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(summary, expected);
}

TEST_F(SearchTest, EmptyTableFindsNothing) {
  SetString("mail");
  std::string summary;
  backend.PushAction([&] { summary = SummaryLine(23); });
  backend.PushKey(' ');
  EXPECT_TRUE(Run([&] { view::SearchSites(ui, state, view, 7); }));
  EXPECT_EQ(summary, "Search string not found");
}

// Sites deleted from the view leave numbers beyond the end up to the bound
// taken at the start; they match nothing, not even what was read last.
TEST_F(SearchTest, DeletedSitesBeyondTheEndMatchNothing) {
  WriteSites({{"x one"}, {"x two"}, {"x three"}});
  SetString("x");
  std::vector<std::string> names;
  std::string summary;
  backend.PushKeys({'D', tk::kKeyEnter});  // delete site 1; site 2 moves in
  backend.PushAction([&] { names.push_back(ShownName()); });
  backend.PushKey(tk::kKeyEnter);
  backend.PushAction([&] { names.push_back(ShownName()); });
  backend.PushKey(tk::kKeyEnter);
  backend.PushAction([&] { summary = SummaryLine(31); });
  backend.PushKey(' ');
  EXPECT_TRUE(Run([&] { view::SearchSites(ui, state, view, 1); }));
  EXPECT_EQ(names, (std::vector<std::string>{"x two", "x three"}));
  EXPECT_EQ(summary, "Found  2 matches containing 'x'");
}

// A site rewritten in place while another is shown (as an edit in the view
// does) is searched as it now reads, not as the pass read it before.
TEST_F(SearchTest, SitesChangedDuringThePassAreSearchedAsTheyNowRead) {
  WriteSites({{"x one"}, {"x two"}, {"x three"}});
  SetString("x");
  std::vector<std::string> names;
  backend.PushAction([&] {
    names.push_back(ShownName());
    std::string changed(sites::kRecordSize, ' ');
    changed.replace(0, 7, "changed");
    ASSERT_TRUE(state.data_file->WriteRecord(2, changed).ok());
  });
  backend.PushKey(tk::kKeyEnter);
  backend.PushAction([&] { names.push_back(ShownName()); });
  backend.PushKey(tk::kKeyEnter);
  backend.PushKey(' ');
  EXPECT_TRUE(Run([&] { view::SearchSites(ui, state, view, 1); }));
  EXPECT_EQ(names, (std::vector<std::string>{"x one", "x three"}));
}

// Enough sites for several blocks of the pass, with the search string in
// either case at the start of a field, at the very end of a record and
// inside a field, among near misses: each mode shows exactly the sites
// whose searched field holds it, as a plain case-blind test of each field
// finds them. The strings start with a letter, a digit and a sign, and one
// is a single byte, so that every way the scan looks for a first byte is
// taken.
TEST_F(SearchTest, LargeTablesShowEveryMatchAndNothingElse) {
  constexpr int kSites = 1500;
  std::vector<SiteFields> table;
  for (int i = 1; i <= kSites; ++i) {
    std::string name = "site " + std::to_string(i);
    std::string address = "http://example.org/" + std::to_string(i);
    std::string comment = "note";
    if (i % 11 == 0) name = "KQ7 first";
    if (i % 7 == 0) comment = std::string(55 - 3, '-') + "kQ7";  // the record's last bytes
    if (i % 5 == 0) address += "/kq8/Kq/q7";
    if (i % 13 == 0) address += "/xkq7x";
    if (i % 17 == 0) comment = "7/" + std::to_string(i) + "~";
    // A name that fills its field up to "kq" before an address that starts
    // with "7": the bytes hold "kq7" across the two fields, no field does.
    if (i % 19 == 0) {
      name = std::string(30, '-') + "kq";
      address = "7/" + std::to_string(i);
    }
    table.push_back({name, address, "type", "user", "pw", comment});
  }
  WriteSites(table);
  const auto folded = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  };
  // Short and long strings, so that the scan's look at both ends of the
  // string spans from one byte to a field's length.
  for (const std::string needle :
       {"kq7", "Q7/", "7/1", "-kQ", "~", "EXAMPLE.ORG/15", "--------kq", "-------------kq7"}) {
    SetString(needle);
    for (const int mode : {7, 1, 6, 2}) {
      SCOPED_TRACE(needle + " in mode " + std::to_string(mode));
      std::vector<int> expected;
      for (int i = 1; i <= kSites; ++i) {
        const SiteFields& fields = table[static_cast<size_t>(i - 1)];
        const auto holds = [&](size_t f) {
          return folded(fields[f]).find(folded(needle)) != std::string::npos;
        };
        bool match = false;
        for (size_t f = 0; f < fields.size(); ++f) {
          if ((mode == 7 || static_cast<size_t>(mode) == f + 1) && holds(f)) match = true;
        }
        if (match) expected.push_back(i);
      }
      std::vector<int> shown;
      for (size_t k = 0; k < expected.size(); ++k) {
        backend.PushAction([&] {
          const std::string title = Title();
          shown.push_back(title.empty() ? 0 : std::stoi(title.substr(16)));
        });
        backend.PushKey(tk::kKeyEnter);
      }
      backend.PushKey(' ');  // the summary
      EXPECT_TRUE(Run([&] { view::SearchSites(ui, state, view, mode); }));
      EXPECT_TRUE(backend.script_done());
      EXPECT_EQ(shown, expected);
    }
  }
}

TEST_F(SearchTest, MatchSiteReportsHowTheViewWasLeft) {
  WriteSites(kTable);
  SetString("EXAMPLE");
  struct Case {
    std::string field;
    int key;  // 0: no view expected
    int result;
  };
  const Case cases[] = {
      {"http://www.example.com", tk::kKeyEnter, 1},
      {"http://www.Example.com", tk::kKeyEsc, 2},
      {"http://www.example.com", 'G', 2},
      {"http://www.exampl.com", 0, 0},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    int16_t current = 2;
    if (c.key) backend.PushKey(c.key);
    int result = -1;
    EXPECT_TRUE(Run([&] { result = view::MatchSite(ui, state, view, current, c.field); }));
    EXPECT_EQ(result, c.result);
  }
}

TEST_F(SearchTest, FindFormSetsTheChoiceCodeAndKeepsTheString) {
  struct Case {
    std::string typed;
    int key;
    int choice;
  };
  const Case cases[] = {
      {"mail", tk::kKeyEnter, 0},
      {"news", tk::AltKey('f'), 0},
      {"gone", tk::kKeyEsc, 1},
      {"gone", tk::AltKey('c'), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    view.search_string = platform::BlankBytes<35>();
    int answer = 7;
    backend.PushText(c.typed);
    backend.PushKey(c.key);
    EXPECT_TRUE(Run([&] { answer = view::RunFindForm(ui, view); }));
    EXPECT_EQ(answer, c.choice);
    EXPECT_EQ(std::string(view.search_string.begin(), view.search_string.end()),
              Padded(c.typed, 35));
  }
  // The next form starts on the last string: Enter alone keeps it.
  bool offered = false;
  backend.PushAction([&] { offered = ScreenHas("gone"); });
  backend.PushKey(tk::kKeyEnter);
  int answer = 7;
  EXPECT_TRUE(Run([&] { answer = view::RunFindForm(ui, view); }));
  EXPECT_TRUE(offered);
  EXPECT_EQ(answer, 0);
}

// --- Long-field files -----------------------------------------------------------

class LongSearchTest : public SearchTest {
 protected:
  LongSearchTest() {
    sites::CloseDataFile(state);
    testing_support::WriteBytes(
        state.data_file_name, testing_support::LongTableBytes(testing_support::ManyScriptSites()));
    EXPECT_TRUE(sites::ReopenDataFile(state).ok());
    EXPECT_EQ(state.layout, sites::Layout::kLong);
  }
  // Runs the pass with Return on each of `showings` sites shown; the
  // numbers shown and the summary line (UTF-8, "" when none came then).
  void Pass(int mode, size_t showings, std::vector<int>* shown, std::string* summary) {
    for (size_t i = 0; i < showings; ++i) {
      backend.PushAction([this, shown] {
        const std::string title = Title();
        shown->push_back(title.empty() ? 0 : std::stoi(title.substr(16)));
      });
      backend.PushKey(tk::kKeyEnter);
    }
    backend.PushAction([this, summary] {
      if (!ScreenHas("Search Complete")) return;
      const std::string row = backend.screen().RowUtf8(11);
      const size_t begin = row.find_first_not_of(" \u2502");
      *summary = row.substr(begin, row.find_last_not_of(" \u2502") + 1 - begin);
    });
    backend.PushKey('x');
    EXPECT_TRUE(Run([&] { view::SearchSites(ui, state, view, mode); }));
    EXPECT_TRUE(backend.script_done());
  }
};

TEST_F(LongSearchTest, PassesMatchWithoutCaseOrAccentsAndSumUp) {
  const struct {
    int mode;
    std::string search;
    std::vector<int> shown;
    std::string summary;
  } cases[] = {
      {1, "ÉCOLE", {2}, "Found  1 matches containing 'ÉCOLE'"},
      {1, "ecole  ", {2}, "Found  1 matches containing 'ecole'"},
      {1, "STRASSE", {4}, "Found  1 matches containing 'STRASSE'"},
      {2, "STRASSE", {4}, "Found  1 matches containing 'STRASSE'"},
      {1, "銀行", {1}, "Found  1 matches containing '銀行'"},
      {4, "山田", {1}, "Found  1 matches containing '山田'"},
      {5, "GEHEIM", {4}, "Found  1 matches containing 'GEHEIM'"},  // passwords, as ever
      {5, "パスワード", {1}, "Found  1 matches containing 'パスワード'"},
      {6, "CAFE", {2}, "Found  1 matches containing 'CAFE'"},
      {7, "🍕", {3}, "Found  1 matches containing '🍕'"},  // name and comment: once
      {7, "example", {1, 2, 3, 4, 5}, "Found  5 matches containing 'example'"},
      {3, "banco", {}, "Search string not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    view.search_utf8 = c.search;
    std::vector<int> shown;
    std::string summary;
    Pass(c.mode, c.shown.size(), &shown, &summary);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(summary, c.summary);
    EXPECT_TRUE(toolkit.Windows().empty());
  }
}

TEST_F(LongSearchTest, TheFormTakesUtf8AndTextTypedInNfdFindsStoredNfc) {
  const std::string before = DataBytes();
  int answer = 7;
  backend.PushUtf8(
      "E\xCC\x81"
      "COLE");
  backend.PushKey(tk::kKeyEnter);
  EXPECT_TRUE(Run([&] { answer = view::RunFindForm(ui, view, sites::Layout::kLong); }));
  EXPECT_EQ(answer, view::kFindGo);
  // The DOS string is not where a long file's goes.
  EXPECT_EQ(view.search_string, platform::BlankBytes<35>());
  std::vector<int> shown;
  std::string summary;
  Pass(1, 1, &shown, &summary);
  EXPECT_EQ(shown, (std::vector<int>{2}));
  // The field keeps what was typed in NFC.
  EXPECT_EQ(summary, "Found  1 matches containing 'ÉCOLE'");
  EXPECT_EQ(DataBytes(), before);  // a search changes nothing in the file
}

}  // namespace
