// The password generator as a user reaches it: F3 on the Password field of
// the site entry form, keys in its form, and the password that lands in
// the saved site.
#include "view/generator_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/common/temp_dir.h"
#include "support/site_ops_fixture.h"
#include "toolkit/screen/keys.h"
#include "view/entry_form.h"

namespace sites {
namespace {

using testing_support::ReadBytes;
using testing_support::WriteBytes;
using view::EntryRequest;
using view::RunEntryForm;

class GeneratorFormTest : public testing::SiteOpsTest {
 protected:
  GeneratorFormTest() {
    // The word list comes from the settings; none unless a test writes one.
    WriteBytes(dir.File("user.ini"), "[General]\r\nWordList=" + dir.File("words") + "\r\n");
    state.settings_files.user = dir.File("user.ini");
  }

  // Adds site "s" with the password field reached and F3 pressed; the keys
  // given are for the generator (the screen is kept in *shot before the
  // last of them), then the entry form saves.
  std::string AddWithGenerator(const std::vector<int>& keys, std::string* shot = nullptr) {
    WriteSites({});
    backend.PushText("s");
    for (int i = 0; i < 4; ++i) backend.PushKey(tk::kKeyTab);
    backend.PushKey(tk::kKeyF3);
    for (size_t i = 0; i < keys.size(); ++i) {
      if (shot && i + 1 == keys.size()) {
        backend.PushAction([this, shot] { *shot = backend.screen().ToString(); });
      }
      backend.PushKey(keys[i]);
    }
    backend.PushKey(tk::kKeyEnter);  // saves the site
    EXPECT_TRUE(Run([&] { RunEntryForm(ui, state, EntryRequest::Add()); }));
    const std::string bytes = DataBytes();
    if (bytes.size() != 192) return "(no site saved)";
    std::string password = bytes.substr(122, 15);
    return password.substr(0, password.find_last_not_of(' ') + 1);
  }
};

TEST_F(GeneratorFormTest, EnterPutsAFieldWidePasswordInTheField) {
  std::string in_form;
  backend.PushAction([&] { in_form = backend.screen().ToString(); });
  const std::string password = AddWithGenerator({tk::kKeyEnter});
  EXPECT_EQ(password.size(), 15u);
  for (const char c : password) EXPECT_TRUE(c > ' ' && c <= '~') << password;
  EXPECT_TRUE(Has(in_form, "F3 makes one")) << "the key is shown beside the field";
}

TEST_F(GeneratorFormTest, ClassesAndLengthChangeTheCandidate) {
  std::string shot;
  // Alt-U, Alt-D, Alt-Y turn off upper case, digits and symbols; 8 typed
  // into the length field (it has the focus) makes it 8 long.
  const std::string password = AddWithGenerator(
      {tk::AltKey('u'), tk::AltKey('d'), tk::AltKey('y'), '8', tk::kKeyEnter}, nullptr);
  ASSERT_EQ(password.size(), 8u) << password;
  for (const char c : password) EXPECT_TRUE(c >= 'a' && c <= 'z') << password;
  // The choices are kept for the next use, shown as marks.
  AddWithGenerator({tk::kKeyEsc}, &shot);
  EXPECT_TRUE(Has(shot, "[ ] Upper case")) << shot;
  EXPECT_TRUE(Has(shot, "[x] Lower case")) << shot;
  EXPECT_TRUE(Has(shot, "Strength:")) << shot;
  EXPECT_TRUE(Has(shot, "bits")) << shot;
}

TEST_F(GeneratorFormTest, NoClassOrTooLongGivesAReasonAndNothingToTake) {
  std::string shot;
  const std::string password = AddWithGenerator({tk::AltKey('u'), tk::AltKey('l'), tk::AltKey('d'),
                                                 tk::AltKey('y'), tk::kKeyEnter, tk::kKeyEsc},
                                                &shot);
  EXPECT_TRUE(Has(shot, "Choose at least one kind of character")) << shot;
  EXPECT_EQ(password, "") << "Enter took nothing, Esc left the field as it was";
  state.generator = GeneratorOptions();
  const std::string too_long = AddWithGenerator({'2', '0', tk::kKeyEnter, tk::kKeyEsc}, &shot);
  EXPECT_TRUE(Has(shot, "The length must be 1 to 15")) << shot;
  EXPECT_EQ(too_long, "");
}

TEST_F(GeneratorFormTest, NewDrawsAnotherAndEscKeepsTheFieldAsItWas) {
  std::string first;
  std::string second;
  WriteSites({{"s", "", "", "", "old"}});
  for (int i = 0; i < 4; ++i) backend.PushKey(tk::kKeyTab);
  backend.PushKey(tk::kKeyF3);
  backend.PushAction([&] { first = backend.screen().ToString(); });
  backend.PushKey(tk::kKeyF3);
  backend.PushAction([&] { second = backend.screen().ToString(); });
  backend.PushKey(tk::kKeyEsc);
  backend.PushKey(tk::kKeyEnter);
  ASSERT_TRUE(Run([&] { RunEntryForm(ui, state, EntryRequest::Edit(1)); }));
  EXPECT_NE(first, second) << "F3 drew another";
  EXPECT_EQ(DataBytes().substr(122, 15), "old            ");
}

TEST_F(GeneratorFormTest, WordsComeFromTheWordListAndOnlyWhenThereIsOne) {
  std::string shot;
  AddWithGenerator({tk::kKeyEsc}, &shot);
  EXPECT_FALSE(Has(shot, "Words:")) << "no word list, no passphrase: " << shot;

  WriteBytes(dir.File("words"), "ant\nbee\nThe\ncow\nelephant\n");
  const std::string passphrase = AddWithGenerator({tk::kKeyTab, '3', tk::kKeyEnter}, &shot);
  ASSERT_EQ(passphrase.size(), 11u) << passphrase;
  for (const size_t at : {0u, 4u, 8u}) {
    const std::string word = passphrase.substr(at, 3);
    EXPECT_TRUE(word == "ant" || word == "bee" || word == "cow") << passphrase;
  }
  EXPECT_EQ(passphrase[3], '-');
  EXPECT_TRUE(Has(shot, "Words:")) << shot;
}

}  // namespace
}  // namespace sites
