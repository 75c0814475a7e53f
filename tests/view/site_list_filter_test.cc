// The site list's filter and its copy and open keys, driven by keys on the
// whole program: narrowing as the user types, keeping and clearing the
// filter, and marks, views and deletions on the filtered list; the filter
// over a long-field file.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/common/browser_script.h"
#include "support/common/scoped_env.h"
#include "support/long_table_fixture.h"
#include "support/program_fixture.h"
#include "toolkit/screen/keys.h"

namespace {

using testing_support::BrowserScript;
using testing_support::ProgramTest;
using testing_support::ScopedEnv;
using testing_support::SiteFields;

const std::vector<SiteFields> kSites = {
    {"alpha", "alpha.example", "", "ann", "pw-alpha"},
    {"beta", "beta.example", "", "bob", "pw-beta"},
    {"gamma", "gamma.example", "", "gus", "pw-gamma"},
    {"delta", "delta.example", "", "dan", "pw-delta"},
    {"Alphabet", "letters.example", "", "al", "pw-letters"},
};

class SiteListFilterTest : public ProgramTest {
 protected:
  SiteListFilterTest() {
    env.WithoutClipboardPrograms();
    WriteSites(kSites);
  }
  // Dismisses the About box, opens the list and types a filter.
  void OpenFiltered(const std::string& text) {
    backend.PushKeys({tk::kKeyEnter, 'l', '/'});
    backend.PushText(text);
  }
  // The numbers of the sites the list shows, read from the screen.
  std::vector<int> ListedNumbers() const {
    std::vector<int> numbers;
    for (int row = 3; row <= 17; ++row) {
      const std::string line = Text(row, 2, 78);
      const size_t digit = line.find_first_of("0123456789");
      if (digit == std::string::npos || digit > 3) continue;
      numbers.push_back(std::stoi(line.substr(digit)));
    }
    return numbers;
  }
  std::vector<std::string> StoredNames() const {
    const std::string bytes = testing_support::ReadBytes(dir.File("SITES.DAT"));
    std::vector<std::string> names;
    for (size_t at = 0; at + 192 <= bytes.size(); at += 192) {
      const std::string name = bytes.substr(at, 32);
      names.push_back(name.substr(0, name.find_last_not_of(' ') + 1));
    }
    return names;
  }
  // Records what the screen shows at this point of the script.
  void Look(std::vector<int>* numbers, bool* has = nullptr, std::string text = "") {
    backend.PushAction([this, numbers, has, text] {
      if (numbers) *numbers = ListedNumbers();
      if (has) *has = ScreenHas(text);
    });
  }

  ScopedEnv env;
};

TEST_F(SiteListFilterTest, NarrowsAsYouTypeAndLinesKeepTheirNumbers) {
  std::vector<int> after_a, after_alp, after_erase, kept, cleared;
  bool titled = false, counted = false, filter_row = false;
  backend.PushKeys({tk::kKeyEnter, 'l', '/', 'a'});
  Look(&after_a);
  backend.PushText("LP");
  Look(&after_alp, &titled, "Site List - 2 of 5 sites");
  Look(nullptr, &filter_row, "Filter: aLP");
  backend.PushKeys({tk::kKeyBackspace, tk::kKeyBackspace, 'm', 'm'});
  Look(&after_erase);
  backend.PushKey(tk::kKeyEnter);  // keeps the filter, back in the list
  Look(&kept, &counted, "1 of 5 sites");
  backend.PushKeys({'/', tk::kKeyEsc});  // clears it
  Look(&cleared);
  RunProgram();
  EXPECT_EQ(after_a, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(after_alp, (std::vector<int>{1, 5}));
  EXPECT_TRUE(titled);
  EXPECT_TRUE(filter_row);
  EXPECT_EQ(after_erase, (std::vector<int>{3}));  // "amm": gamma
  EXPECT_EQ(kept, (std::vector<int>{3}));
  EXPECT_TRUE(counted);
  EXPECT_EQ(cleared, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(SiteListFilterTest, MarkViewAndCopyTakeTheSelectedFilteredSite) {
  bool marked = false, viewing = false;
  OpenFiltered("et");  // beta, Alphabet
  backend.PushKeys({tk::kKeyEnter, tk::kKeyDown, ' '});
  Look(nullptr, &marked, "* 5 Alphabet");
  backend.PushKey('C');
  backend.PushKey(tk::kKeyEnter);  // views the selected line: record 5
  Look(nullptr, &viewing, "Viewing Record # 5 of  5");
  RunProgram();
  EXPECT_TRUE(marked);
  EXPECT_TRUE(viewing);
  ASSERT_FALSE(backend.clipboard_writes().empty());
  EXPECT_EQ(backend.clipboard_writes().front(), "pw-letters");
}

TEST_F(SiteListFilterTest, DeleteTakesTheSelectedFilteredSiteAndNamesIt) {
  bool named = false;
  std::vector<int> after;
  OpenFiltered("a.ex");  // alpha, beta, gamma, delta
  backend.PushKeys({tk::kKeyEnter, tk::kKeyDown, tk::kKeyDown, tk::kKeyDel});
  Look(nullptr, &named, "\"gamma\"");
  backend.PushKey('y');
  Look(&after);
  RunProgram();
  EXPECT_TRUE(named);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"alpha", "beta", "delta", "Alphabet"}));
  // Still filtered, on the new table: delta moved into number 3.
  EXPECT_EQ(after, (std::vector<int>{1, 2, 3}));
}

TEST_F(SiteListFilterTest, MarkedSitesTheFilterHidesAreCountedAndGoToo) {
  bool counted = false;
  backend.PushKeys({tk::kKeyEnter, 'l', tk::kKeyDown, ' ', '/'});  // marks beta
  backend.PushText("alp");
  // beta is not shown: the first line, alpha, is selected and marked.
  backend.PushKeys({tk::kKeyEnter, ' ', tk::kKeyDel});
  Look(nullptr, &counted, "2 marked sites, 1 not in the list");
  backend.PushKey('y');
  RunProgram();
  EXPECT_TRUE(counted);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"gamma", "delta", "Alphabet"}));
}

TEST_F(SiteListFilterTest, AnEditedSiteIsFilteredByItsNewText) {
  std::vector<int> after_edit, after_widen;
  bool counted = false;
  OpenFiltered("alpha");  // alpha, Alphabet
  backend.PushKeys({tk::kKeyEnter, tk::kKeyDown, tk::AltKey('e')});
  backend.PushText("Omega");  // Alphabet's name; its address holds no "alpha"
  backend.PushKey(tk::kKeyEnter);
  Look(&after_edit, &counted, "1 of 5 sites");
  // Back to "a": the new name is searched, not the one folded before.
  backend.PushKeys(
      {'/', tk::kKeyBackspace, tk::kKeyBackspace, tk::kKeyBackspace, tk::kKeyBackspace});
  Look(&after_widen);
  RunProgram();
  EXPECT_EQ(after_edit, (std::vector<int>{1}));
  EXPECT_TRUE(counted);
  const std::vector<std::string> names = StoredNames();
  ASSERT_EQ(names.size(), 5u);
  EXPECT_NE(std::find(names.begin(), names.end(), "Omega"), names.end());
  EXPECT_EQ(after_widen, (std::vector<int>{1, 2, 3, 4, 5}));  // every name holds an "a"
}

// The list reads the table for its filter while it idles; a site edited
// after that is filtered by its new text, and the sites after it still by
// theirs.
TEST_F(SiteListFilterTest, ASiteEditedAfterTheListIdledIsFilteredByItsNewText) {
  std::vector<int> by_new_name, after_it, before_it, old_name;
  backend.PushKeys({tk::kKeyEnter, 'l'});
  backend.PushPause(5);
  backend.PushKeys({tk::kKeyDown, tk::AltKey('e')});
  backend.PushText("Zebra crossing");  // beta's name, longer than before
  backend.PushKey(tk::kKeyEnter);
  backend.PushText("/zebra");
  Look(&by_new_name);
  backend.PushKey(tk::kKeyEsc);
  backend.PushText("/gus");
  Look(&after_it);
  backend.PushKey(tk::kKeyEsc);
  backend.PushText("/ann");
  Look(&before_it);
  backend.PushKey(tk::kKeyEsc);
  backend.PushText("/beta");  // still in beta's address
  Look(&old_name);
  RunProgram();
  EXPECT_EQ(by_new_name, (std::vector<int>{2}));
  EXPECT_EQ(after_it, (std::vector<int>{3}));
  EXPECT_EQ(before_it, (std::vector<int>{1}));
  EXPECT_EQ(old_name, (std::vector<int>{2}));
}

TEST_F(SiteListFilterTest, AnEmptyFilteredListHasNothingToActOn) {
  bool none = false;
  OpenFiltered("zzz");
  backend.PushKeys({tk::kKeyEnter, tk::kKeyDel, ' ', 'C'});
  Look(nullptr, &none, "0 of 5 sites");
  RunProgram();
  EXPECT_TRUE(none);
  EXPECT_TRUE(backend.clipboard_writes().empty());
  EXPECT_EQ(StoredNames().size(), 5u);
}

// A sync tool renames a new table over the data file while the list stands
// filtered. Whichever operation takes the new table up, the filter stays on
// and narrows the new table: no line of a site that is gone, no count of the
// old table.
TEST_F(SiteListFilterTest, TheFilterFollowsATableTakenUpFromAnotherProgram) {
  const std::vector<SiteFields> theirs = {
      {"kilo", "alpine.example"}, {"zulu", "zulu.example"}, {"Alps", "alps.example"}};
  struct Case {
    const char* name;
    std::function<void()> keys;  // in the filtered list, ends once the file is replaced
    int notices;                 // windows to dismiss after that
  };
  const Case cases[] = {
      {"mark",
       [&] {
         RenameOverDataFile(theirs);
         backend.PushKey(' ');
       },
       1},
      {"delete",
       [&] {
         RenameOverDataFile(theirs);
         backend.PushKey(tk::kKeyDel);
       },
       1},
      // The edit form takes the table up only as it saves; the edit of a
      // site that is gone is not saved.
      {"edit",
       [&] {
         backend.PushKeys({tk::AltKey('e'), 'x'});
         RenameOverDataFile(theirs);
         backend.PushKey(tk::kKeyEnter);
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSites(kSites);
    std::vector<int> before, after;
    bool counted = false, titled = false, old_count = true;
    OpenFiltered("alp");  // alpha, Alphabet
    backend.PushKey(tk::kKeyEnter);
    Look(&before);
    c.keys();
    for (int n = 0; n < c.notices; ++n) backend.PushKey(' ');
    Look(&after, &counted, "Filter: alp");
    Look(nullptr, &titled, "Site List - 2 of 3 sites");
    Look(nullptr, &old_count, "of 5 sites");
    RunProgram();
    EXPECT_EQ(before, (std::vector<int>{1, 5}));
    EXPECT_EQ(after, (std::vector<int>{1, 3}));  // kilo (alpine), Alps
    EXPECT_TRUE(counted);
    EXPECT_TRUE(titled);
    EXPECT_FALSE(old_count);
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"kilo", "zulu", "Alps"}));
  }
}

TEST_F(SiteListFilterTest, CopyAndOpenKeysOfTheList) {
  const BrowserScript browser(dir);
  env.Set("BROWSER", browser.path().c_str());
  bool said = false;
  backend.PushKeys({tk::kKeyEnter, 'l', tk::kKeyDown, 'U'});
  Look(nullptr, &said, "User name copied to the clipboard; cleared in 20 seconds");
  backend.PushKeys({'W', 'o'});
  RunProgram();
  EXPECT_TRUE(said);
  EXPECT_EQ(backend.clipboard_writes(), (std::vector<std::string>{"bob", "beta.example", ""}));
  EXPECT_EQ(browser.Opened(1), "https://beta.example\n");
}

// A long-field file's filter takes the characters typed as UTF-8 and
// matches them without case or accents; what it shows is the file's own
// text, and taking a key back takes one character back.
TEST_F(SiteListFilterTest, ALongFileIsFilteredByFoldedUnicode) {
  testing_support::WriteBytes(dir.File("SITES.DAT"),
                              testing_support::LongTableBytes(testing_support::ManyScriptSites()));
  std::vector<int> ecole, nfd, strasse, cjk, erased, kept;
  std::string filter_row, marked;
  backend.PushKeys({tk::kKeyEnter, 'l', '/'});
  backend.PushUtf8("ÉCOLE");
  Look(&ecole);
  backend.PushAction([&] { filter_row = backend.screen().RowUtf8(17); });
  backend.PushKeys({tk::kKeyBackspace, tk::kKeyBackspace, tk::kKeyBackspace, tk::kKeyBackspace,
                    tk::kKeyBackspace});
  backend.PushUtf8(
      "e\xCC\x81"
      "cole");  // the accent typed after its letter
  Look(&nfd);
  backend.PushKeys({tk::kKeyBackspace, tk::kKeyBackspace, tk::kKeyBackspace, tk::kKeyBackspace,
                    tk::kKeyBackspace, tk::kKeyBackspace});
  backend.PushUtf8("STRASSE");
  Look(&strasse);
  for (int i = 0; i < 7; ++i) backend.PushKey(tk::kKeyBackspace);
  backend.PushUtf8("銀行x");
  Look(&erased);
  backend.PushKey(tk::kKeyBackspace);
  Look(&cjk);
  backend.PushKeys({tk::kKeyEnter, ' '});  // kept; the one shown site marked
  Look(&kept);
  backend.PushAction([&] { marked = backend.screen().RowUtf8(2); });
  RunProgram();
  EXPECT_EQ(ecole, (std::vector<int>{2}));
  EXPECT_NE(filter_row.find("Filter: ÉCOLE"), std::string::npos) << filter_row;
  EXPECT_NE(filter_row.find("1 of 5 sites"), std::string::npos) << filter_row;
  EXPECT_EQ(nfd, (std::vector<int>{2}));
  EXPECT_EQ(strasse, (std::vector<int>{4}));
  EXPECT_EQ(erased, (std::vector<int>{}));
  EXPECT_EQ(cjk, (std::vector<int>{1}));
  EXPECT_EQ(kept, (std::vector<int>{1}));
  EXPECT_NE(marked.find("* 1 東京の銀行"), std::string::npos) << marked;
}

// Another program puts a long-field file in place of the DOS file the
// filtered list shows: the filter on, the list takes the long table up, its
// lines in UTF-8 and its filter folding Unicode.
TEST_F(SiteListFilterTest, ALongTableTakenUpIsListedAndFilteredAsLong) {
  std::vector<int> after;
  std::string line;
  OpenFiltered("ole");  // none of the DOS sites
  backend.PushKey(tk::kKeyEnter);
  RenameOverDataFile(testing_support::LongTableBytes(testing_support::ManyScriptSites()));
  backend.PushKey(' ');  // a mark, which looks at the file first
  backend.PushKey(' ');  // the notice
  Look(&after);
  backend.PushAction([&] { line = backend.screen().RowUtf8(2); });
  RunProgram();
  EXPECT_EQ(after, (std::vector<int>{2}));  // "École Normale"
  EXPECT_NE(line.find(" 2 École Normale"), std::string::npos) << line;
}

// Copy and open from the list of a long-field file take the selected site's
// fields whole, in UTF-8: no cut at a DOS width, no code page 437.
TEST_F(SiteListFilterTest, CopyAndOpenFromALongFileTakeWholeFields) {
  testing_support::WriteBytes(dir.File("SITES.DAT"),
                              testing_support::LongTableBytes(testing_support::ManyScriptSites()));
  const BrowserScript browser(dir);
  env.Set("BROWSER", browser.path().c_str());
  bool said = false;
  backend.PushKeys({tk::kKeyEnter, 'l', 'C'});  // 東京の銀行's password
  Look(nullptr, &said, "Password copied to the clipboard; cleared in 20 seconds");
  backend.PushKey('/');
  backend.PushUtf8("ÉCOLE");
  backend.PushKeys({tk::kKeyEnter, 'U', 'o'});  // the one site shown: École Normale
  backend.PushKeys({tk::kKeyEnd, '/'});
  for (int i = 0; i < 5; ++i) backend.PushKey(tk::kKeyBackspace);
  backend.PushKeys({tk::kKeyEnter, tk::kKeyEnd, 'C'});  // the last site, unfiltered
  RunProgram();
  EXPECT_TRUE(said);
  // The last write clears the clipboard as the program ends.
  EXPECT_EQ(backend.clipboard_writes(),
            (std::vector<std::string>{"パスワード", "élève", "correct-horse-battery-staple", ""}));
  EXPECT_EQ(browser.Opened(1), "https://ecole.example.fr\n");
}

// A site of a long file edited from the filtered list: its line and its
// fold in the filter are made from its new text.
TEST_F(SiteListFilterTest, ALongSiteEditedFromTheListIsListedAndFilteredByItsNewText) {
  testing_support::WriteBytes(dir.File("SITES.DAT"),
                              testing_support::LongTableBytes(testing_support::ManyScriptSites()));
  std::vector<int> after_edit, by_new_text;
  std::string line;
  backend.PushKeys({tk::kKeyEnter, 'l', '/'});
  backend.PushUtf8("STRASSE");
  backend.PushKeys({tk::kKeyEnter, tk::AltKey('e'), tk::kKeyEnd});
  backend.PushUtf8(" 東京");
  backend.PushKey(tk::kKeyEnter);
  Look(&after_edit);
  backend.PushAction([&] { line = backend.screen().RowUtf8(2); });
  backend.PushKey('/');
  for (int i = 0; i < 7; ++i) backend.PushKey(tk::kKeyBackspace);
  backend.PushUtf8("東京");
  Look(&by_new_text);
  RunProgram();
  EXPECT_EQ(after_edit, (std::vector<int>{4}));
  EXPECT_NE(line.find(" 4 Straße und Weg 東京"), std::string::npos) << line;
  EXPECT_EQ(by_new_text, (std::vector<int>{1, 4}));  // 東京の銀行, and Straße's new name
  const sites::LongTable table =
      testing_support::ParseLongFile(testing_support::ReadBytes(dir.File("SITES.DAT")));
  ASSERT_EQ(table.sites.size(), 5u);
  EXPECT_EQ(table.sites[3].Text(sites::Field::kSiteName), "Straße und Weg 東京");
}

// A table larger than what one key looks through: each key shows the start
// of its answer at once, the count comes once the idle ticks after the last
// key have decided every site, and the list is then exactly what a full
// scan finds, typed or pasted.
TEST_F(SiteListFilterTest, ALargeTableIsDecidedOnIdleTicksAndCountedOnceKnown) {
  constexpr int kCount = 3000;
  std::vector<SiteFields> sites;
  for (int i = 1; i <= kCount; ++i) {
    sites.push_back(
        {"Site " + std::to_string(i), "host" + std::to_string(i * 7) + ".example", "", "u", "pw"});
  }
  WriteSites(sites);
  // The texts are digits, which no case folding changes.
  const auto full_scan = [&](const std::string& text) {
    std::vector<int> numbers;
    for (int i = 0; i < kCount; ++i) {
      if (sites[static_cast<size_t>(i)][0].find(text) != std::string::npos ||
          sites[static_cast<size_t>(i)][1].find(text) != std::string::npos)
        numbers.push_back(i + 1);
    }
    return numbers;
  };
  const auto counted = [&](const std::string& text) {
    return std::to_string(full_scan(text).size()) + " of 3000 sites";
  };
  std::vector<int> at_once, decided, last_page;
  bool unknown = false, known = false, pasted_known = false;
  backend.PushKeys({tk::kKeyEnter, 'l', '/', '7', '7'});
  Look(&at_once, &unknown, "... of 3000 sites");
  backend.PushPause(5);
  Look(&decided, &known, counted("77"));
  backend.PushKeys({tk::kKeyBackspace, tk::kKeyBackspace, tk::kKeyPasteBegin});
  backend.PushText("12");
  backend.PushKey(tk::kKeyPasteEnd);
  backend.PushPause(5);
  Look(nullptr, &pasted_known, counted("12"));
  backend.PushKeys({tk::kKeyEnter, tk::kKeyEnd});
  Look(&last_page);
  RunProgram();
  const std::vector<int> all_77 = full_scan("77");
  EXPECT_TRUE(unknown);
  ASSERT_FALSE(at_once.empty());
  ASSERT_LE(at_once.size(), all_77.size());
  EXPECT_TRUE(std::equal(at_once.begin(), at_once.end(), all_77.begin()));
  EXPECT_TRUE(known);
  // A full page, the first sites that hold the text.
  ASSERT_GE(all_77.size(), 15u);
  EXPECT_EQ(decided, std::vector<int>(all_77.begin(), all_77.begin() + 15));
  EXPECT_TRUE(pasted_known);
  const std::vector<int> all_12 = full_scan("12");
  ASSERT_FALSE(last_page.empty());
  EXPECT_EQ(last_page.back(), all_12.back());
  EXPECT_TRUE(std::equal(last_page.rbegin(), last_page.rend(), all_12.rbegin()));
}

}  // namespace
