// Text fields driven through the toolkit's event wait on the headless
// back-end: what the keys leave in the data buffer and what the screen shows.
#include "toolkit/controls/text_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/controls/form.h"
#include "toolkit/screen/events.h"
#include "toolkit/screen/headless_backend.h"
#include "toolkit/screen/keys.h"
#include "toolkit/toolkit.h"

namespace tk {
namespace {

// A width of 0 makes the field show as many cells as its length. The column is fixed at 12, which
// the tests add to the form's left edge to find a field's first cell.
ControlSpec Field(int id, int row, int offset, int length, int width = 0) {
  ControlSpec c;
  c.kind = ControlKind::kTextField;
  c.id = id;
  c.row = row;
  c.col = 12;
  c.offset = offset;
  c.length = length;
  c.width = width;
  return c;
}

// Two fields over a 20-byte buffer: field 1 edits bytes 0..9, field 2
// bytes 10..19, and a Save button.
FormSpec TwoFields() {
  FormSpec spec;
  spec.rows = 8;
  spec.cols = 40;
  spec.data_size = 20;
  spec.controls.push_back(Field(1, 1, 0, 10));
  spec.controls.push_back(Field(2, 2, 10, 10));
  // The button is a third stop for the focus after the two fields, so Shift-Tab from field 1 wraps
  // round to it.
  ControlSpec save;
  save.kind = ControlKind::kButton;
  save.id = 3;
  save.row = 4;
  save.col = 2;
  save.caption = "~S~ave";
  save.command = EventCode(10001);
  spec.controls.push_back(save);
  return spec;
}

// The members are public because the focus cases reach them from lambdas through a TextFieldTest
// reference, which a derived test class could not do with protected members.
class TextFieldTest : public ::testing::Test {
 public:
  // The buffer gets its final size, padded with spaces, before it is bound. The form edits these
  // bytes in place, so data_ must not be resized while the form is open.
  void Open(const FormSpec& spec, std::string initial) {
    data_.assign(initial.begin(), initial.end());
    data_.resize(static_cast<size_t>(spec.data_size), ' ');
    form_ = toolkit_.Open(std::make_unique<Form>(spec));
    form_->BindData(data_);
  }
  int Press(int key) {
    backend_.PushKey(key);
    return toolkit_.WaitEvent().code;
  }
  std::vector<int> Type(std::string_view text) {
    std::vector<int> codes;
    // The cast keeps a byte above 0x7F from turning into a negative key code where char is signed.
    for (char c : text) codes.push_back(Press(static_cast<unsigned char>(c)));
    return codes;
  }
  // Reads the bound buffer itself, so a check on it does not depend on what is drawn.
  std::string Bytes(int offset, int length) const {
    return std::string(data_.begin() + offset, data_.begin() + offset + length);
  }
  // The cells of interior row `row` from column `col`, as last shown.
  std::string Shown(int row, int col, int len) {
    // The form has to be drawn again first, or the screen would still show the state before the
    // last keys.
    toolkit_.Refresh();
    return backend_.screen().TextAt(form_->top() + row, form_->left() + col, len);
  }

  HeadlessBackend backend_;
  Toolkit toolkit_{backend_};
  // Owned by the toolkit. After toolkit_.Close the pointer is stale until the next Open sets it.
  Form* form_ = nullptr;
  std::vector<uint8_t> data_;
};

// --- Editing ----------------------------------------------------------------

struct EditCase {
  const char* name;
  std::string initial;  // field 1's ten bytes
  std::vector<int> keys;
  std::string expected;  // field 1 afterwards
  // Counts from 0 up to the field's length, so 10 means just after the last byte.
  int expected_position;
};

TEST_F(TextFieldTest, KeysEditTheAreaInPlace) {
  // A field that has just received the focus is in a replace state: the first character typed,
  // Backspace or Del clears the old text, while a movement key ends the state and keeps the text.
  // In a field with all ten bytes used, a character typed before the end pushes the last byte out,
  // but one typed at position 10 is refused. In the Right case, End gives 3 and nine Rights would
  // give 12; the position stops at 10, so the z is dropped.
  const EditCase cases[] = {
      {"first character replaces the text", "hello     ", {'a', 'b'}, "ab        ", 2},
      {"movement first keeps the text", "hello     ", {kKeyEnd, '!'}, "hello!    ", 6},
      {"Right then typing inserts", "hello     ", {kKeyRight, 'X'}, "hXello    ", 2},
      {"insert drops the last byte", "abcdefghij", {kKeyHome, 'X'}, "Xabcdefghi", 1},
      {"typing stops at the length",
       "          ",
       {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 'x', 'y'},
       "1234567890",
       10},
      {"Backspace closes the gap",
       "abcdef    ",
       {kKeyEnd, kKeyBackspace, kKeyBackspace},
       "abcd      ",
       4},
      {"Backspace at the start does nothing",
       "abc       ",
       {kKeyHome, kKeyBackspace, 'x'},
       "xabc      ",
       1},
      {"Backspace before typing deletes what typing would replace",
       "1         ",
       {kKeyBackspace, '3'},
       "3         ",
       1},
      {"Del before typing deletes what typing would replace",
       "hello     ",
       {kKeyDel, 'x'},
       "x         ",
       1},
      {"Del removes under the cursor",
       "abcdef    ",
       {kKeyRight, kKeyDel, kKeyDel},
       "adef      ",
       1},
      {"Del on a full field pads with a space", "abcdefghij", {kKeyHome, kKeyDel}, "bcdefghij ", 0},
      {"Left stops at 0", "abc       ", {kKeyLeft, kKeyLeft, 'z'}, "zabc      ", 1},
      {"Right runs to the length",
       "abc       ",
       {kKeyEnd, kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight,
        kKeyRight, kKeyRight, 'z'},
       "abc       ",
       10},
      {"control bytes are not stored", "abc       ", {kKeyEnd, 1, 7, 'd'}, "abcd      ", 4},
      {"CP437 bytes are stored as typed", "          ", {0x82, 0xFF, 'x'}, "\x82\xFFx       ", 3},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new form for each case brings back the replace state and position 0.
    Open(TwoFields(), c.initial);
    for (int key : c.keys) Press(key);
    EXPECT_EQ(Bytes(0, 10), c.expected);
    EXPECT_EQ(Bytes(10, 10), std::string(10, ' ')) << "the other field was touched";
    EXPECT_EQ(form_->focused_control_id(), 1);
    auto cursor = form_->CursorPosition();
    ASSERT_TRUE(cursor.has_value());
    // Position 10 of a ten-cell field is shown on its last cell.
    const int cell = std::min(c.expected_position, 9);
    // Field 1 starts at column 12 of the form, so its cell n is at left() + 12 + n.
    EXPECT_EQ(cursor->second, form_->left() + 12 + cell);
    toolkit_.Close(form_);
  }
}

// A field that keeps the characters typed: each cell has the character
// the terminal sent beside the CP437 byte, moved and erased with it, and a
// character with no CP437 form goes in (as '?'), where a plain field drops it.
TEST_F(TextFieldTest, KeptCharactersFollowTheEditsAndTakeCharactersWithoutACp437Form) {
  Open(TwoFields(), "");
  // Filled with a character other than a space, so the next check proves that KeepCharacters
  // blanked the array.
  std::u32string cells(10, U'#');
  // The form gets a pointer and a size into this string and writes through them, so the string
  // must keep its storage while the form is open.
  form_->KeepCharacters(1, {cells.data(), cells.size()});
  EXPECT_EQ(cells, std::u32string(10, U' '));
  backend_.PushUtf8("a\u03BC\u03BBb");  // a, Greek mu, lambda, b
  for (int i = 0; i < 4; ++i) toolkit_.WaitEvent();
  // Mu has a CP437 byte, 0xE6, and lambda has none, so its place in the buffer holds a question
  // mark while the kept cell holds the real letter.
  EXPECT_EQ(Bytes(0, 4), "a\xE6?b");
  EXPECT_EQ(cells.substr(0, 5), U"a\u03BC\u03BBb ");
  // Typing left the position at 4. Two Lefts bring it to 2, so Backspace takes the mu at index 1,
  // and the later cells close up together with their bytes.
  Press(kKeyLeft);
  Press(kKeyLeft);
  Press(kKeyBackspace);  // the mu goes
  EXPECT_EQ(cells.substr(0, 4), U"a\u03BBb ");
  Press(kKeyHome);
  // Home has ended the replace state, so Del removes only the a and not the whole text.
  Press(kKeyDel);
  Press('Z');  // a key with no character behind it keeps its CP437 picture
  EXPECT_EQ(cells.substr(0, 4), U"Z\u03BBb ");
  EXPECT_EQ(Bytes(0, 3), "Z?b");

  // Moves to field 2, for which no characters are kept.
  Press(kKeyTab);
  // A plain field refuses it (and says so), its bytes as they were.
  backend_.PushUtf8("\u03BB");
  toolkit_.WaitEvent();
  EXPECT_EQ(Bytes(10, 10), std::string(10, ' '));
}

TEST_F(TextFieldTest, TypedKeysAreUsedUpAndControlBytesIgnored) {
  Open(TwoFields(), "");
  EXPECT_EQ(Type("ab"), (std::vector<int>{kEvNone, kEvNone}));
  // A control byte comes back as kEvIgnored, where a key the field has used gives kEvNone.
  EXPECT_EQ(Press(1), kEvIgnored);
}

// --- A full field ---------------------------------------------------------------

TEST_F(TextFieldTest, TypingPastTheLengthBeepsOncePerRun) {
  Open(TwoFields(), "");
  Type("1234567890");
  EXPECT_EQ(backend_.beeps(), 0);
  Type("xyz");
  EXPECT_EQ(backend_.beeps(), 1) << "one beep for the run of refused keys";
  // Backspace makes room for one character: the a fits as the tenth, and the b is refused and
  // starts a new run.
  Press(kKeyBackspace);
  Type("ab");
  EXPECT_EQ(Bytes(0, 10), "123456789a");
  EXPECT_EQ(backend_.beeps(), 2) << "a new run after an edit beeps again";
}

TEST_F(TextFieldTest, AFullFieldSaysSoOnScreenAndTellsTheProgram) {
  std::vector<FieldFullReport> reports;
  // The hook is set before the form opens and collects each report, so the number of reports can
  // be checked as well as their content.
  toolkit_.SetFieldFullHook([&](const FieldFullReport& r) { reports.push_back(r); });
  Open(TwoFields(), "");
  Type("1234567890xy");
  EXPECT_EQ(Bytes(0, 10), "1234567890");
  toolkit_.Refresh();
  EXPECT_NE(backend_.screen().RowText(kScreenRows - 1).find("Field full: 10 characters at most"),
            std::string::npos)
      << backend_.screen().RowText(kScreenRows - 1);
  ASSERT_EQ(reports.size(), 1u) << "one report for the run of refused keys";
  EXPECT_EQ(reports[0].limit, 10);
  EXPECT_FALSE(reports[0].pasted);

  // Field 2 is empty, so of the 13 characters pasted between the begin and end keys 10 fit. The
  // cut gives one more report, this time marked as pasted.
  Press(kKeyTab);
  backend_.PushKey(kKeyPasteBegin);
  backend_.PushText("0123456789abc");
  backend_.PushKey(kKeyPasteEnd);
  while (!backend_.script_done()) toolkit_.WaitEvent();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_TRUE(reports[1].pasted);
}

TEST_F(TextFieldTest, ACharacterCp437LacksIsRefusedAndTheBytesStay) {
  std::vector<FieldFullReport> reports;
  toolkit_.SetFieldFullHook([&](const FieldFullReport& r) { reports.push_back(r); });
  Open(TwoFields(), "caf\x82      ");
  // End leaves the replace state and stands after the text, so there is room for more and the
  // refusal cannot come from a full field.
  Press(kKeyEnd);
  // CP437 has neither the euro sign nor the Chinese character. Both are refused in one run, hence
  // the single beep below.
  backend_.PushUtf8("\u20ac\u4e2d");
  while (!backend_.script_done()) toolkit_.WaitEvent();
  EXPECT_EQ(Bytes(0, 10), "caf\x82      ");
  EXPECT_EQ(backend_.beeps(), 1);
  toolkit_.Refresh();
  EXPECT_NE(backend_.screen().RowText(kScreenRows - 1).find("cannot keep that character"),
            std::string::npos);
  EXPECT_TRUE(reports.empty()) << "the field is not full";
}

TEST_F(TextFieldTest, APasteLongerThanTheFieldSaysWhereItWasCut) {
  // The field is still in its replace state, so the paste takes the place of the old text. All ten
  // bytes are free for it and 10 of its 15 characters stay.
  Open(TwoFields(), "old       ");
  backend_.PushKey(kKeyPasteBegin);
  backend_.PushText("0123456789abcde");
  backend_.PushKey(kKeyPasteEnd);
  while (!backend_.script_done()) toolkit_.WaitEvent();
  EXPECT_EQ(Bytes(0, 10), "0123456789");
  EXPECT_EQ(backend_.beeps(), 1);
  toolkit_.Refresh();
  EXPECT_NE(
      backend_.screen().RowText(kScreenRows - 1).find("Pasted text cut to 10 of 15 characters"),
      std::string::npos)
      << backend_.screen().RowText(kScreenRows - 1);
  Press(kKeyEnd);
  toolkit_.Refresh();
  EXPECT_EQ(backend_.screen().RowText(kScreenRows - 1).find("Pasted"), std::string::npos)
      << "the note goes with the next key";
}

TEST_F(TextFieldTest, APasteThatFitsIsQuietAndItsLineEndsDoNotAcceptTheForm) {
  Open(TwoFields(), "");
  backend_.PushKey(kKeyPasteBegin);
  // Typed as a key, Enter would report kEvAccept. Inside a paste the line end is dropped: it
  // neither reaches the buffer nor accepts the form.
  backend_.PushText("pass\r\n");
  backend_.PushKey(kKeyPasteEnd);
  std::vector<int> codes;
  while (!backend_.script_done()) codes.push_back(toolkit_.WaitEvent().code);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), kEvAccept), 0);
  EXPECT_EQ(Bytes(0, 10), "pass      ");
  EXPECT_EQ(backend_.beeps(), 0);
  toolkit_.Refresh();
  EXPECT_EQ(backend_.screen().RowText(kScreenRows - 1).find("Pasted"), std::string::npos);
}

TEST_F(TextFieldTest, ADigitsOnlyFieldRefusesEverythingElse) {
  FormSpec spec = TwoFields();
  spec.controls[0].digits_only = true;
  Open(spec, "");
  Type("r1e2c");
  EXPECT_EQ(Bytes(0, 10), "12        ");
  // The three refused letters are parted by accepted digits. The check asks for at least one beep
  // and leaves the exact number open.
  EXPECT_GE(backend_.beeps(), 1);
}

// --- Replace-on-type and focus ----------------------------------------------

TEST_F(TextFieldTest, EachWayOfReceivingTheFocusArmsTheReplace) {
  struct Case {
    const char* name;
    // Takes the fixture as a parameter, so the table needs no captures; the loop passes the
    // running test.
    std::function<void(TextFieldTest&)> focus_field_2;
  };
  const Case cases[] = {
      {"Tab", [](TextFieldTest& t) { t.Press(kKeyTab); }},
      {"Shift-Tab from the button",
       [](TextFieldTest& t) {
         t.Press(kKeyShiftTab);  // field 1 -> button (wraps backwards)
         t.Press(kKeyShiftTab);  // button -> field 2
       }},
      {"click",
       [](TextFieldTest& t) {
         // Column 14 is the third cell of field 2. This click also brings the focus, so the typed
         // text replaces the old and is not inserted at that cell.
         t.backend_.PushClick(t.form_->top() + 2, t.form_->left() + 14);
         t.toolkit_.WaitEvent();
       }},
      {"Focus()", [](TextFieldTest& t) { t.form_->Focus(2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ten blanks fill field 1, so the old text lands in field 2's bytes.
    Open(TwoFields(), std::string(10, ' ') + "old text  ");
    c.focus_field_2(*this);
    ASSERT_EQ(form_->focused_control_id(), 2);
    Type("new");
    EXPECT_EQ(Bytes(10, 10), "new       ");
    toolkit_.Close(form_);
  }
}

TEST_F(TextFieldTest, ReplaceIsArmedAtFormOpen) {
  Open(TwoFields(), "old text  ");
  Type("x");
  EXPECT_EQ(Bytes(0, 10), "x         ");
}

TEST_F(TextFieldTest, ASecondClickInTheFocusedFieldOnlyMoves) {
  Open(TwoFields(), "abcdef    ");
  // Field 1 has had the focus since the form opened, so the click moves the position to 2 and ends
  // the replace state. The X then goes in between b and c.
  backend_.PushClick(form_->top() + 1, form_->left() + 12 + 2);
  toolkit_.WaitEvent();
  Press('X');
  EXPECT_EQ(Bytes(0, 10), "abXcdef   ");
}

TEST_F(TextFieldTest, AClickPastTheTextPutsTheCursorAfterIt) {
  Open(TwoFields(), "ab        ");
  Press(kKeyHome);  // the replace is off: this is a move
  // Cell 8 is beyond the two characters, so the position becomes 2. Taken as it is, it would leave
  // a gap of spaces before the c.
  backend_.PushClick(form_->top() + 1, form_->left() + 12 + 8);
  toolkit_.WaitEvent();
  Press('c');
  EXPECT_EQ(Bytes(0, 10), "abc       ");
}

// --- Enter stays Enter --------------------------------------------------------

TEST_F(TextFieldTest, EnterUpAndDownReachTheFormAndKeepTheFocus) {
  // Enter in a field reports kEvAccept and not the Save button's own code, 10001. Up and Down come
  // back as events for the caller and do not move the focus.
  const struct {
    int key;
    int code;
  } cases[] = {{kKeyEnter, kEvAccept}, {kKeyUp, kEvUp}, {kKeyDown, kEvDown}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Open(TwoFields(), "");
    // Field 2 is not where a new form starts, so a focus that fell back to the start would show.
    Press(kKeyTab);
    EXPECT_EQ(Press(c.key), c.code);
    EXPECT_EQ(form_->focused_control_id(), 2);
    toolkit_.Close(form_);
  }
}

// --- Display ------------------------------------------------------------------

TEST_F(TextFieldTest, NarrowFieldScrollsToKeepTheCursorInView) {
  FormSpec spec = TwoFields();
  // Four cells over ten bytes, so the view has to scroll.
  spec.controls[0] = Field(1, 1, 0, 10, 4);
  Open(spec, "");
  Type("abcdef");
  // Edit position 6 is the last visible cell: bytes 3..6 are in view.
  EXPECT_EQ(Shown(1, 12, 5), "def  ");
  EXPECT_EQ(backend_.cursor_col(), form_->left() + 12 + 3);
  EXPECT_EQ(backend_.cursor_row(), form_->top() + 1);
  EXPECT_TRUE(backend_.cursor_visible());
  Press(kKeyHome);
  EXPECT_EQ(Shown(1, 12, 4), "abcd");
  EXPECT_EQ(backend_.cursor_col(), form_->left() + 12);
  // End goes to position 6, after the last character, not to the end of the ten bytes, so bytes 3
  // to 6 are in view again.
  Press(kKeyEnd);
  EXPECT_EQ(Shown(1, 12, 4), "def ");
}

TEST_F(TextFieldTest, FieldIsDrawnInItsColoursAndFocusColours) {
  FormSpec spec = TwoFields();
  spec.field_attr = 0x1F;
  spec.focus_attr = 0x4E;
  // The first ten characters belong to field 1, so "two" begins at byte 10. Field 1 has the focus
  // and must be the one in the focus colour.
  Open(spec, "one       two");
  toolkit_.Refresh();
  const Screen& s = backend_.screen();
  EXPECT_EQ(s.At(form_->top() + 1, form_->left() + 12).attr, 0x4E);
  EXPECT_EQ(s.At(form_->top() + 2, form_->left() + 12).attr, 0x1F);
  EXPECT_EQ(s.TextAt(form_->top() + 2, form_->left() + 12, 10), "two       ");
}

FormSpec PasswordForm() {
  FormSpec spec = TwoFields();
  // Only field 2 is masked, and the focus starts on field 1.
  spec.controls[1].password = true;
  return spec;
}

TEST_F(TextFieldTest, PasswordShowsStarsUpToItsLastCharacterAndF2Reveals) {
  Open(PasswordForm(), std::string(10, ' ') + "ab  cd    ");
  // The stars run to the d at index 5, with the two inner blanks masked as well. The four padding
  // blanks at the end stay blank.
  EXPECT_EQ(Shown(2, 12, 10), "******    ");
  // The focus is on field 1 here, so F2 works for the form as a whole and not just for a focused
  // password field.
  EXPECT_EQ(Press(kKeyF2), kEvNone);
  EXPECT_EQ(Shown(2, 12, 10), "ab  cd    ");
  Press(kKeyF2);
  EXPECT_EQ(Shown(2, 12, 10), "******    ");
  EXPECT_EQ(Bytes(10, 10), "ab  cd    ") << "masking must not touch the data";
}

TEST_F(TextFieldTest, RevealEndsWithTheForm) {
  Open(PasswordForm(), std::string(10, ' ') + "secret");
  Press(kKeyF2);
  toolkit_.Close(form_);
  // The second form is bound to the same bytes without refilling them, so only the reveal state
  // can differ between the two.
  form_ = toolkit_.Open(std::make_unique<Form>(PasswordForm()));
  form_->BindData(data_);
  EXPECT_EQ(Shown(2, 12, 10), "******    ");
}

TEST_F(TextFieldTest, F2IsIgnoredWithoutPasswordFields) {
  Open(TwoFields(), "");
  EXPECT_EQ(Press(kKeyF2), kEvIgnored);
}

TEST_F(TextFieldTest, AreaOutsideTheBufferShowsAndEditsNothing) {
  FormSpec spec = TwoFields();
  // The area would end at byte 25. The whole field goes dead, even though its bytes 15 to 19 lie
  // inside the buffer.
  spec.controls[0] = Field(1, 1, 15, 10);  // runs past the 20-byte buffer
  Open(spec, "0123456789abcdefghij");
  Type("xyz");
  EXPECT_EQ(Bytes(0, 20), "0123456789abcdefghij");
  EXPECT_EQ(Shown(1, 12, 10), std::string(10, ' '));
}

TEST_F(TextFieldTest, RedrawShowsWhatTheProgramPutInTheBuffer) {
  Open(TwoFields(), "");
  std::string text = "changed";
  // Writes into the bound bytes without changing the vector's size, so the binding holds. The form
  // is not told of the change until Redraw.
  std::copy(text.begin(), text.end(), data_.begin() + 10);
  form_->Redraw();
  EXPECT_EQ(Shown(2, 12, 10), "changed   ");
}

}  // namespace
}  // namespace tk
