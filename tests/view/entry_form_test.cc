// The site entry form driven by keys: what an add and an edit write, what
// they refuse, and the buffers and modes they leave behind.
#include "view/entry_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sites/data_file.h"
#include "support/site_ops_fixture.h"
#include "toolkit/screen/keys.h"

namespace sites {
namespace {

using view::EntryRequest;
using view::RunEntryForm;

using testing_support::SiteFields;
using testing_support::TableBytes;

std::vector<int> Repeat(int key, int times) {
  return std::vector<int>(static_cast<size_t>(times), key);
}

std::vector<int> Concat(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class EntryFormTest : public testing::SiteOpsTest {
 protected:
  // Types the fields in order (Tab between them), then presses `last`.
  void TypeFields(const std::vector<std::string>& fields, int last = tk::kKeyEnter) {
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) backend.PushKey(tk::kKeyTab);
      backend.PushText(fields[i]);
    }
    backend.PushKey(last);
  }
};

TEST_F(EntryFormTest, AddsBySavingAndSorts) {
  struct Case {
    const char* what;
    std::vector<std::string> typed;
    int last_key;
    std::vector<SiteFields> after;
  };
  const std::vector<SiteFields> before = {{"beta", "b"}, {"delta", "d"}};
  const std::vector<Case> cases = {
      {"Enter saves and sorts into place",
       {"gamma", "g", "type", "user", "pass", "note"},
       tk::kKeyEnter,
       {{"beta", "b"}, {"delta", "d"}, {"gamma", "g", "type", "user", "pass", "note"}}},
      {"Alt+S saves", {"alpha"}, tk::AltKey('s'), {{"alpha"}, {"beta", "b"}, {"delta", "d"}}},
      {"only an address: saved first",
       {"", "http://x"},
       tk::kKeyEnter,
       {{"", "http://x"}, {"beta", "b"}, {"delta", "d"}}},
      {"only a name", {"zed"}, tk::kKeyEnter, {{"beta", "b"}, {"delta", "d"}, {"zed"}}},
      {"only a comment: nothing", {"", "", "", "", "", "just a note"}, tk::kKeyEnter, before},
      {"only type, user and password: nothing", {"", "", "t", "u", "p"}, tk::kKeyEnter, before},
      {"Esc discards the typing", {"alpha", "a"}, tk::kKeyEsc, before},
      {"Alt+C discards the typing", {"alpha", "a"}, tk::AltKey('c'), before},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSites(before);
    const int shown_before = site_count_shown;
    TypeFields(c.typed, c.last_key);
    ASSERT_TRUE(Run([&] { RunEntryForm(ui, state, EntryRequest::Add()); }));
    EXPECT_EQ(DataBytes(), TableBytes(c.after));
    EXPECT_EQ(state.record_count, static_cast<int>(c.after.size()));
    const bool added = c.after.size() > before.size();
    EXPECT_EQ(site_count_shown, shown_before + (added ? 1 : 0));
    EXPECT_TRUE(backend.script_done());
  }
}

TEST_F(EntryFormTest, AddStartsFromEmptyFieldsAndLeavesTheSavedSiteInTheRecordBuffer) {
  WriteSites({{"m"}});
  state.record_buffer = testing_support::MakeSite({"left over", "from before"});
  backend.PushText("new");
  backend.PushKey(tk::kKeyEnter);
  ASSERT_TRUE(Run([&] { RunEntryForm(ui, state, EntryRequest::Add()); }));
  EXPECT_EQ(DataBytes(), TableBytes({{"m"}, {"new"}}));
  EXPECT_EQ(state.record_buffer, testing_support::MakeSite({"new"}));
}

TEST_F(EntryFormTest, FullWidthValuesAreStoredWithoutATrailingSpace) {
  const std::string name(32, 'N');
  const std::string address(60, 'a');
  const std::string comment = std::string(54, 'c') + "!";
  backend.PushText(name + "overflow");  // the field takes no more than its width
  backend.PushKey(tk::kKeyTab);
  backend.PushText(address);
  for (int i = 0; i < 4; ++i) backend.PushKey(tk::kKeyTab);
  backend.PushText(comment);
  backend.PushKey(tk::kKeyEnter);
  ASSERT_TRUE(Run([&] { RunEntryForm(ui, state, EntryRequest::Add()); }));
  const std::string bytes = DataBytes();
  ASSERT_EQ(bytes.size(), 192u);
  EXPECT_EQ(bytes.substr(0, 32), name);
  EXPECT_EQ(bytes.substr(32, 60), address);
  EXPECT_EQ(bytes.substr(137, 55), comment);
}

TEST_F(EntryFormTest, AddToAFullTableIsRefusedWithANotice) {
  WriteSites(testing::ScrambledSites(kMaxRecords));
  const std::string before = DataBytes();
  std::string shot;
  SnapThenPress(&shot);
  ASSERT_TRUE(Run([&] { RunEntryForm(ui, state, EntryRequest::Add()); }));
  EXPECT_TRUE(Has(shot, "Notice"));
  EXPECT_TRUE(Has(shot, "The table is full (32,767 sites)"));
  EXPECT_FALSE(Has(shot, "Site Details")) << "the form is not opened";
  EXPECT_EQ(DataBytes(), before);
  EXPECT_EQ(state.record_count, kMaxRecords);
}

TEST_F(EntryFormTest, AddOneBelowTheLimitStillWorks) {
  WriteSites(testing::ScrambledSites(kMaxRecords - 1));
  backend.PushText("\xff last");
  backend.PushKey(tk::kKeyEnter);
  ASSERT_TRUE(Run([&] { RunEntryForm(ui, state, EntryRequest::Add()); }));
  EXPECT_EQ(state.record_count, kMaxRecords);
  EXPECT_EQ(StoredNames().back(), "\xff last");
  EXPECT_TRUE(testing::TableInOrder(DataBytes()));
}

TEST_F(EntryFormTest, EditShowsTheRecordAndWritesItInPlace) {
  struct Case {
    const char* what;
    int record;
    std::vector<int> keys;  // after the form opens on SiteName
    std::vector<SiteFields> after;
  };
  const std::vector<SiteFields> before = {{"a", "http://one.example"},
                                          {"b", "http://two.example"},
                                          {"c", "http://three.example", "", "", "", "x"}};
  // Typing replaces a field's text; Del at its start removes one character.
  const std::vector<Case> cases = {
      {"new name keeps the place even out of order",
       3,
       {'0', tk::kKeyEnter},
       {before[0], before[1], {"0", "http://three.example", "", "", "", "x"}}},
      {"untouched fields keep their values",
       2,
       {tk::kKeyTab, '9', tk::AltKey('s')},
       {before[0], {"b", "9"}, before[2]}},
      {"emptying name and address keeps the record", 3,
       Concat({{tk::kKeyDel, tk::kKeyTab}, Repeat(tk::kKeyDel, 20), {tk::kKeyEnter}}), before},
      {"emptying only the name is saved",
       3,
       {tk::kKeyDel, tk::kKeyEnter},
       {before[0], before[1], {"", "http://three.example", "", "", "", "x"}}},
      {"Esc keeps the record", 1, {'z', tk::kKeyEsc}, before},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSites(before);
    std::string shot;
    backend.PushAction([&] { shot = backend.screen().ToString(); });
    for (int key : c.keys) backend.PushKey(key);
    const int shown_before = site_count_shown;
    ASSERT_TRUE(Run([&] { RunEntryForm(ui, state, EntryRequest::Edit(c.record)); }));
    // The form opens on the stored values.
    const SiteFields& shown = before[static_cast<size_t>(c.record - 1)];
    EXPECT_TRUE(Has(shot, shown[1])) << shot;
    EXPECT_EQ(DataBytes(), TableBytes(c.after));
    EXPECT_EQ(state.record_count, 3);
    EXPECT_EQ(site_count_shown, shown_before) << "an edit does not change the count";
  }
}

TEST_F(EntryFormTest, EditKeepsAnyMarks) {
  WriteSites({{"a"}, {"b"}});
  state.marks.Toggle(2);
  backend.PushText("q");
  backend.PushKey(tk::kKeyEnter);
  ASSERT_TRUE(Run([&] { RunEntryForm(ui, state, EntryRequest::Edit(2)); }));
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"a", "q"}));
  EXPECT_TRUE(state.marks.IsMarked(2));
}

TEST_F(EntryFormTest, ASessionEndingInsideAnEditClosesTheFormAndWritesNothing) {
  WriteSites({{"a"}});
  backend.PushText("typed");  // then the keys run out
  EXPECT_FALSE(Run([&] { RunEntryForm(ui, state, EntryRequest::Edit(1)); }));
  EXPECT_EQ(DataBytes(), TableBytes({{"a"}}));
  EXPECT_TRUE(toolkit.Windows().empty()) << "the form is closed on the way out";
}

TEST_F(EntryFormTest, OtherKeysAndHelpDoNotCloseTheForm) {
  WriteSites({});
  std::string during;
  backend.PushKeys({tk::kKeyF1});  // the help viewer opens on the field's topic
  backend.PushAction([&] { during = backend.screen().ToString(); });
  backend.PushKeys({tk::kKeyEsc});  // leaves the help viewer
  backend.PushKeys({tk::kKeyUp, tk::kKeyF5, tk::kKeyPgDn});
  backend.PushText("kept");
  backend.PushKey(tk::kKeyEnter);
  ASSERT_TRUE(Run([&] { RunEntryForm(ui, state, EntryRequest::Add()); }));
  EXPECT_TRUE(Has(during, "Help On Linkvault")) << during;
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"kept"}));
}

}  // namespace
}  // namespace sites
