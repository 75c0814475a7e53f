// The entry form on a long-field file (whole UTF-8 fields, saved keeping the
// site's id and created time), and on a DOS file whose field is full: the
// note, the offer of the long layout, and each answer to it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/unicode_text.h"
#include "sites/long_layout/layout_conversion.h"
#include "sites/long_layout/long_table.h"
#include "sites/site_table.h"
#include "support/long_table_fixture.h"
#include "support/site_ops_fixture.h"
#include "toolkit/screen/keys.h"
#include "view/entry_form.h"

namespace sites {
namespace {

using testing_support::kCafe;
using testing_support::kTokyo;
using testing_support::LongSiteOf;
using testing_support::ParseLongFile;
using testing_support::Repeated;
using testing_support::TableBytes;
using view::EntryRequest;
using view::RunEntryForm;

constexpr LongTime kCreated = 1'000'000'000;
constexpr LongTime kChanged = 2'000'000'000;

class LongEntryFormTest : public testing::SiteOpsTest {
 protected:
  void Paste(const std::string& utf8) {
    backend.PushKey(tk::kKeyPasteBegin);
    backend.PushUtf8(utf8);
    backend.PushKey(tk::kKeyPasteEnd);
  }
  void Tabs(int n) {
    for (int i = 0; i < n; ++i) backend.PushKey(tk::kKeyTab);
  }
  void WriteTwoLongSites() {
    LongTable table;
    table.sites = {
        LongSiteOf({kTokyo, "https://tokyo.example/", "", "", "old"}, 1, kCreated, kChanged),
        LongSiteOf({"zulu"}, 2, kCreated, kChanged)};
    testing_support::WriteLongFile(state, table);
  }
};

TEST_F(LongEntryFormTest, AnEditKeepsTheFieldsWholeAndTheSitesIdAndCreatedTime) {
  WriteTwoLongSites();
  const std::string password = Repeated("Zx9!", 50);  // 200 characters
  // End, then more of the name; Home, then a word before it.
  backend.PushKey(tk::kKeyEnd);
  backend.PushUtf8("\xe3\x82\xbf\xe3\x83\xaf\xe3\x83\xbc");  // タワー
  backend.PushKey(tk::kKeyHome);
  backend.PushText("My ");
  Tabs(4);
  Paste(password);  // replaces the old password, all of it
  backend.PushKey(tk::kKeyEnter);
  const LongTime before_save = NowForSites();
  ASSERT_TRUE(Run([&] { RunEntryForm(ui, state, EntryRequest::Edit(1)); }));

  const LongTable on_disk = ParseLongFile(DataBytes());
  ASSERT_EQ(on_disk.sites.size(), 2u);
  const LongSite& edited = on_disk.sites[0];
  EXPECT_EQ(edited.Text(Field::kSiteName), "My " + kTokyo + "\xe3\x82\xbf\xe3\x83\xaf\xe3\x83\xbc");
  EXPECT_EQ(edited.Text(Field::kPassword), password);
  EXPECT_EQ(edited.Text(Field::kAddress), "https://tokyo.example/");
  EXPECT_EQ(edited.id, LongSiteOf({}, 1).id);
  EXPECT_EQ(edited.created, kCreated);
  EXPECT_GE(edited.changed, before_save);
  EXPECT_EQ(on_disk.sites[1], LongSiteFromView(state.long_table.Site(1)));
  EXPECT_EQ(on_disk, state.long_table.ToTable());
}

TEST_F(LongEntryFormTest, AnAddSavesNfcTextInItsSortedPlace) {
  WriteTwoLongSites();
  // Typed decomposed: e and a combining acute accent.
  backend.PushUtf8("Cafe\xcc\x81");
  backend.PushKey(tk::kKeyTab);
  backend.PushUtf8("https://caf\xc3\xa9.example/" + Repeated("p", 100));
  backend.PushKey(tk::kKeyEnter);
  const int shown_before = site_count_shown;
  ASSERT_TRUE(Run([&] { RunEntryForm(ui, state, EntryRequest::Add()); }));

  const LongTable on_disk = ParseLongFile(DataBytes());
  ASSERT_EQ(on_disk.sites.size(), 3u);
  // Café sorts before zulu and after 東京? The long order folds case and
  // accents and then compares code points: C < z < 東.
  EXPECT_EQ(on_disk.sites[0].Text(Field::kSiteName), kCafe);
  EXPECT_EQ(on_disk.sites[0].Text(Field::kAddress),
            "https://caf\xc3\xa9.example/" + Repeated("p", 100));
  EXPECT_NE(on_disk.sites[0].id, SiteId{});
  EXPECT_EQ(on_disk.sites[0].created, on_disk.sites[0].changed);
  EXPECT_EQ(state.record_count, 3);
  EXPECT_EQ(site_count_shown, shown_before + 1);
}

// A DOS file's password field of 15 takes the first 15 characters; then the
// offer comes up.
class DosFieldFullTest : public LongEntryFormTest {
 protected:
  const std::vector<testing_support::SiteFields> kSites = {{"alpha", "a"}, {"beta", "b"}};
  const std::string kPassword = "correct-horse-battery-staple";

  void Snap(std::string* into) {
    backend.PushAction([this, into] { *into = backend.screen().ToUtf8(); });
  }
};

TEST_F(DosFieldFullTest, TypedOrPastedPastTheWidthSaysSoAndNoKeepsTheDosFile) {
  for (const bool pasted : {false, true}) {
    SCOPED_TRACE(pasted ? "pasted" : "typed");
    WriteSites(kSites);
    Tabs(4);
    // Typed, the offer comes at the first character refused.
    if (pasted) {
      Paste(kPassword);
    } else {
      backend.PushText(kPassword.substr(0, 16));
    }
    std::string shot;
    Snap(&shot);
    backend.PushKey(tk::AltKey('n'));
    backend.PushKey(tk::kKeyEnter);
    ASSERT_TRUE(Run([&] { RunEntryForm(ui, state, EntryRequest::Edit(2)); }));
    EXPECT_TRUE(Has(shot, pasted ? "Pasted text cut to 15 of 28 characters"
                                 : "Field full: 15 characters at most"))
        << shot;
    // The data file is named by its path here, which wraps the question.
    EXPECT_TRUE(Has(shot, "Turn " + state.data_file_name + " into the long-field layout, which"))
        << shot;
    // No means the DOS file as the form saves it: the first 15 characters.
    EXPECT_EQ(DataBytes(), TableBytes({{"alpha", "a"}, {"beta", "b", "", "", "correct-horse-b"}}));
    EXPECT_EQ(LayoutOf(state), Layout::kDos);
  }
}

TEST_F(DosFieldFullTest, TypingOnAnswersNoAndTheKeyIsNotLost) {
  WriteSites(kSites);
  backend.PushText("abcdefghijklmnopqrstuvwxyz0123456789");  // the name field holds 32
  backend.PushKey(tk::kKeyTab);  // closes the offer and moves on in the form
  backend.PushText("x");
  backend.PushKey(tk::kKeyEnter);
  ASSERT_TRUE(Run([&] { RunEntryForm(ui, state, EntryRequest::Add()); }));
  EXPECT_EQ(DataBytes(),
            TableBytes({{"abcdefghijklmnopqrstuvwxyz012345", "x"}, {"alpha", "a"}, {"beta", "b"}}));
}

TEST_F(DosFieldFullTest, YesTurnsTheFileLongAndTheFieldKeepsTheWholePaste) {
  WriteSites(kSites);
  const std::string dos_bytes = DataBytes();
  Tabs(4);
  Paste(kPassword);
  backend.PushKey(tk::AltKey('y'));
  backend.PushKey(tk::kKeyEnter);  // the notice of the DOS file kept
  backend.PushText("!");           // the field goes on at its end
  backend.PushKey(tk::kKeyEnter);
  ASSERT_TRUE(Run([&] { RunEntryForm(ui, state, EntryRequest::Edit(2)); }));

  ASSERT_TRUE(HasLongMagic(
      std::span(reinterpret_cast<const uint8_t*>(DataBytes().data()), DataBytes().size())));
  const LongTable on_disk = ParseLongFile(DataBytes());
  ASSERT_EQ(on_disk.sites.size(), 2u);
  EXPECT_EQ(on_disk.sites[0].Text(Field::kSiteName), "alpha");
  EXPECT_EQ(on_disk.sites[1].Text(Field::kSiteName), "beta");
  EXPECT_EQ(on_disk.sites[1].Text(Field::kPassword), kPassword + "!");
  EXPECT_EQ(LayoutOf(state), Layout::kLong);
  // The DOS file is kept beside it, byte for byte.
  EXPECT_EQ(testing_support::ReadBytes("SITES.DAT.old"), dos_bytes);
}

TEST_F(DosFieldFullTest, YesAfterTypingGoesOnWithTheFieldAsTyped) {
  WriteSites(kSites);
  Tabs(3);
  backend.PushText("john@example.org");  // the g is refused: 15 at most
  backend.PushKey(tk::AltKey('y'));
  backend.PushKey(tk::kKeyEnter);  // the notice of the DOS file kept
  backend.PushText("g");
  backend.PushKey(tk::kKeyEnter);
  ASSERT_TRUE(Run([&] { RunEntryForm(ui, state, EntryRequest::Edit(1)); }));
  const LongTable on_disk = ParseLongFile(DataBytes());
  ASSERT_EQ(on_disk.sites.size(), 2u);
  EXPECT_EQ(on_disk.sites[0].Text(Field::kSiteName), "alpha");
  EXPECT_EQ(on_disk.sites[0].Text(Field::kUsername), "john@example.org");
  EXPECT_EQ(on_disk.sites[1].Text(Field::kSiteName), "beta");
}

}  // namespace
}  // namespace sites
