// The UTF-8 text field driven through the toolkit's event wait on the
// headless back-end, as the terminal's typing and pastes reach it: what the
// keys leave in the bound string, where the edit position stands and what
// the box shows.
#include "toolkit/controls/utf8_field.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/controls/form.h"
#include "toolkit/screen/headless_backend.h"
#include "toolkit/screen/keys.h"
#include "toolkit/toolkit.h"

namespace tk {
namespace {

constexpr int kBox = 10;    // cells the field shows
constexpr int kLimit = 20;  // code points it takes

// The form has two text fields. The second is a copy of the first one row lower, over the same 15
// bytes, and takes over the password setting; only field 1 is bound to a string by the fixture.
FormSpec OneField(bool password = false) {
  FormSpec spec;
  spec.rows = 6;
  spec.cols = 40;
  ControlSpec field;
  field.kind = ControlKind::kTextField;
  field.id = 1;
  field.row = 1;
  field.col = 5;
  field.offset = 0;
  field.length = 15;  // the DOS width the form was made with; the UTF-8 field ignores it
  field.width = kBox;
  field.password = password;
  spec.controls.push_back(field);
  ControlSpec other = field;
  other.id = 2;
  other.row = 2;
  spec.controls.push_back(other);
  spec.data_size = 15;
  return spec;
}

class Utf8FieldTest : public ::testing::Test {
 public:
  // The field edits text_ through the pointer it is given, so the string is filled before the
  // binding and has to stay in place while the form is open. The byte buffer is bound as well, but
  // the checks read text_.
  void Open(std::string initial, int limit = kLimit, bool password = false) {
    text_ = std::move(initial);
    form_ = toolkit_.Open(std::make_unique<Form>(OneField(password)));
    form_->BindData(data_);
    form_->BindText(1, &text_, limit);
  }
  // Waits until the queued script is used up, so callers need not know how many events a key, a
  // character or a paste makes.
  void Run() {
    while (!backend_.script_done()) toolkit_.WaitEvent();
  }
  void Keys(std::initializer_list<int> keys) {
    backend_.PushKeys(keys);
    Run();
  }
  void Typed(std::string_view utf8) {
    backend_.PushUtf8(utf8);
    Run();
  }
  void Pasted(std::string_view utf8) {
    // The two marker keys make the field take the text as one paste, with one cut and one report,
    // instead of as separate keys.
    backend_.PushKey(kKeyPasteBegin);
    backend_.PushUtf8(utf8);
    backend_.PushKey(kKeyPasteEnd);
    Run();
  }
  // The field's box as last shown, as UTF-8.
  std::string Box() {
    toolkit_.Refresh();
    return backend_.screen().Utf8At(form_->top() + 1, form_->left() + 5, kBox);
  }
  std::string StatusRow() {
    toolkit_.Refresh();
    return backend_.screen().RowText(kScreenRows - 1);
  }
  // The cursor's cell in the box (0 = its first cell).
  int CursorCell() {
    toolkit_.Refresh();
    return backend_.cursor_col() - (form_->left() + 5);
  }

  HeadlessBackend backend_;
  Toolkit toolkit_{backend_};
  Form* form_ = nullptr;
  std::vector<uint8_t> data_ = std::vector<uint8_t>(15, ' ');
  std::string text_;
};

TEST_F(Utf8FieldTest, KeysEditTheStringByGrapheme) {
  struct Case {
    const char* what;
    std::string initial;
    std::vector<int> keys;  // before the typed text
    std::string typed;
    std::string expected;
  };
  // Editing goes by what the reader sees as one character. The flag is two code points, so one
  // Left from the end passes both and the b lands before them. The q with two marks goes with one
  // Backspace, and the two people joined by U+200D go with one Del. A typed U+0301 merges with the
  // e before it into the single code point U+00E9.
  const Case cases[] = {
      {"first character replaces the text",
       "old",
       {},
       "\u041f\u0430\u0440\u043e\u043b\u044c",
       "\u041f\u0430\u0440\u043e\u043b\u044c"},
      {"End then typing appends", "caf", {kKeyEnd}, "\u00e9 \u4e2d", "caf\u00e9 \u4e2d"},
      {"a typed mark joins the letter before it (NFC)", "cafe", {kKeyEnd}, "\u0301", "caf\u00e9"},
      {"Left steps over a whole flag",
       "a\U0001F1F5\U0001F1F1",
       {kKeyEnd, kKeyLeft},
       "b",
       "ab\U0001F1F5\U0001F1F1"},
      {"Backspace removes a letter with its marks",
       "xq\u0303\u0323",
       {kKeyEnd, kKeyBackspace},
       "",
       "x"},
      {"Del removes a joined emoji whole",
       "\U0001F468\u200D\U0001F469z",
       {kKeyHome, kKeyDel},
       "",
       "z"},
      {"Right past the end stays at the end", "ab", {kKeyRight, kKeyRight, kKeyRight}, "c", "abc"},
      {"Backspace before typing deletes the text", "secret", {kKeyBackspace}, "n", "n"},
      {"CP437 keys type their characters", "", {}, "\u00e9\u2500", "\u00e9\u2500"},
      {"Greek letters stay Greek where CP437 has look-alikes",
       "",
       {},
       "\u03bc\u03b2\u03a9",
       "\u03bc\u03b2\u03a9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.initial);
    backend_.PushKeys({});
    // These keys run before the typing, so a movement key among them ends the replace state and
    // the typed text is then inserted.
    for (int k : c.keys) backend_.PushKey(k);
    Run();
    Typed(c.typed);
    EXPECT_EQ(text_, c.expected);
    toolkit_.Close(form_);
  }
}

TEST_F(Utf8FieldTest, LongTextScrollsAndHomeAndEndReachBothEnds) {
  const std::string text = "0123456789abcdefghij";  // 20 characters in a 10-cell box
  Open(text);
  EXPECT_EQ(Box(), "0123456789");
  // Position 20 needs a cell of its own, so the box shows characters 11 to 19 and a blank, and the
  // cursor stands on cell 9.
  Keys({kKeyEnd});
  EXPECT_EQ(Box(), "bcdefghij ") << "the end, with a cell for the cursor after it";
  EXPECT_EQ(CursorCell(), 9);
  // Position 18 is still in view, so only the cursor moves, from cell 9 to 7.
  Keys({kKeyLeft, kKeyLeft});
  EXPECT_EQ(Box(), "bcdefghij ");
  EXPECT_EQ(CursorCell(), 7);
  Keys({kKeyHome});
  EXPECT_EQ(Box(), "0123456789");
  EXPECT_EQ(CursorCell(), 0);
  EXPECT_EQ(text_, text) << "moving changes nothing";
}

TEST_F(Utf8FieldTest, WideCharactersScrollWholeAndTheCursorStandsOnTheirFirstCell) {
  Open("\u4e2d\u6587\u4e2d\u6587\u4e2d\u6587x");  // 13 cells
  // The text and the cursor need 14 cells. Scrolling past two wide characters frees exactly 4,
  // which leaves 8 cells of wide characters, the x and the blank.
  Keys({kKeyEnd});
  EXPECT_EQ(Box(), "\u4e2d\u6587\u4e2d\u6587x ") << "the end in view";
  EXPECT_EQ(CursorCell(), 9);
  // The first Left reaches the x on cell 8, the second the wide character on cells 6 and 7.
  Keys({kKeyLeft, kKeyLeft});
  EXPECT_EQ(CursorCell(), 6);
  Keys({kKeyHome, kKeyRight});
  EXPECT_EQ(CursorCell(), 2);
}

TEST_F(Utf8FieldTest, APasteLongerThanTheBoxIsTakenWholeUpToTheLimit) {
  std::string password;
  // Gives the codes 33 to 122, all printable ASCII without a space.
  for (int i = 0; i < 200; ++i) password += static_cast<char>('!' + i % 90);
  // The new character takes two bytes, so the string has 201 bytes but still 200 characters,
  // within the limit of 255.
  password.replace(10, 1, "\u00df");  // one character beyond ASCII
  Open("", 255);
  Pasted(password);
  EXPECT_EQ(text_, password);
  EXPECT_EQ(backend_.beeps(), 0);
  EXPECT_EQ(StatusRow().find("cut"), std::string::npos) << StatusRow();
  Keys({kKeyHome});
  // The character beyond ASCII is at index 10, so the first ten bytes are also the first ten
  // cells.
  EXPECT_EQ(Box(), password.substr(0, 10));
  Keys({kKeyEnd});
  EXPECT_EQ(Box(), password.substr(password.size() - 9) + " ");
}

TEST_F(Utf8FieldTest, TheLimitStopsTypingAndPastingAndSaysSo) {
  std::vector<FieldFullReport> reports;
  toolkit_.SetFieldFullHook([&](const FieldFullReport& r) { reports.push_back(r); });
  // Seven letters are typed against a limit of 5. Each takes two bytes, so the limit counts
  // characters, not bytes.
  Open("", 5);
  Typed("\u0430\u0431\u0432\u0433\u0434\u0435\u0436");
  EXPECT_EQ(text_, "\u0430\u0431\u0432\u0433\u0434");
  EXPECT_EQ(backend_.beeps(), 1) << "one beep for the run";
  EXPECT_NE(StatusRow().find("Field full: 5 characters at most"), std::string::npos) << StatusRow();
  ASSERT_EQ(reports.size(), 1u) << "one report for the run";
  EXPECT_EQ(reports[0].limit, 5);
  EXPECT_FALSE(reports[0].pasted);

  // Three letters remain, which leaves room for two of the three pasted.
  Keys({kKeyBackspace, kKeyBackspace});
  Pasted("xyz");
  EXPECT_EQ(text_, "\u0430\u0431\u0432xy");
  EXPECT_NE(StatusRow().find("Pasted text cut to 2 of 3 characters"), std::string::npos)
      << StatusRow();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_TRUE(reports[1].pasted);
}

TEST_F(Utf8FieldTest, ATextLongerThanTheLimitIsKeptWhole) {
  // The limit holds back what is added but does not shorten what is there. With 8 characters
  // against 5 the x is refused, and Backspace takes off one character rather than cutting to the
  // limit.
  Open("abcdefgh", 5);
  Keys({kKeyEnd});
  Typed("x");
  EXPECT_EQ(text_, "abcdefgh");
  Keys({kKeyBackspace});
  EXPECT_EQ(text_, "abcdefg");
}

TEST_F(Utf8FieldTest, PasswordShowsAStarPerGraphemeAndF2Reveals) {
  Open("p\u00e4\u4e2dx\u0303", kLimit, true);
  // Four stars stand for p, the a with its dots, the wide character and the x with its mark.
  // Revealed, they fill five cells, because the wide one takes two.
  EXPECT_EQ(Box(), "****      ");
  Keys({kKeyF2});
  EXPECT_EQ(Box(), "p\u00e4\u4e2dx\u0303     ");
}

TEST_F(Utf8FieldTest, AClickPutsTheEditPositionAtTheGraphemeUnderIt) {
  const struct {
    int cell;
    std::string expected;
  } cases[] = {
      {3, "\u4e2d!\u6587abc"},  // the second half of the wide character
      {4, "\u4e2d\u6587!abc"},
      {9, "\u4e2d\u6587abc!"},  // past the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    Open("\u4e2d\u6587abc");
    // The wide characters cover cells 0 to 1 and 2 to 3, and abc cells 4 to 6. The field already
    // has the focus, so the click ends the replace state and the typed mark is inserted.
    backend_.PushClick(form_->top() + 1, form_->left() + 5 + c.cell);
    Run();
    Typed("!");
    EXPECT_EQ(text_, c.expected);
    toolkit_.Close(form_);
  }
}

}  // namespace
}  // namespace tk
