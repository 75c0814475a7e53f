// Forms on the headless back-end: focus, hot letters, buttons, choices, help
// topics, drawing and clicks, all through the toolkit's event wait.
#include "toolkit/controls/form.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/screen/events.h"
#include "toolkit/screen/frame.h"
#include "toolkit/screen/headless_backend.h"
#include "toolkit/screen/keys.h"
#include "toolkit/toolkit.h"

namespace tk {
namespace {

constexpr int kName = 1;
constexpr int kKind = 2;
constexpr int kSave = 3;
constexpr int kCancel = 4;
constexpr int kLabel = 9;

ControlSpec Label(int row, int col, std::string text) {
  ControlSpec c;
  c.kind = ControlKind::kStaticText;
  c.id = kLabel;
  c.row = row;
  c.col = col;
  c.caption = std::move(text);
  return c;
}

ControlSpec ButtonSpec(int id, int col, std::string caption, int command) {
  ControlSpec c;
  c.kind = ControlKind::kButton;
  c.id = id;
  c.row = 7;
  c.col = col;
  c.caption = std::move(caption);
  c.command = EventCode(command);
  return c;
}

// A label, a name field (bytes 0..9), a second label, a three-way choice
// (byte 10), Save (10001) and a Cancel button reporting the cancel event.
FormSpec Sample() {
  FormSpec spec;
  spec.rows = 10;
  spec.cols = 40;
  spec.title = "Sample";
  spec.help_topic = 20;
  spec.data_size = 11;
  spec.button_attr = 0x20;
  spec.hot_attr = 0x2E;
  spec.focus_attr = 0x1E;
  spec.controls.push_back(Label(1, 2, "Name:"));
  ControlSpec name;
  name.kind = ControlKind::kTextField;
  name.id = kName;
  name.row = 1;
  name.col = 10;
  name.length = 10;
  name.help_topic = 21;
  spec.controls.push_back(name);
  spec.controls.push_back(Label(3, 2, "Kind:"));
  ControlSpec kind;
  kind.kind = ControlKind::kChoice;
  kind.id = kKind;
  kind.row = 3;
  kind.col = 10;
  kind.offset = 10;
  kind.help_topic = 22;
  kind.options = {"~T~ext file", "~H~TML file", "~P~rinter"};
  spec.controls.push_back(kind);
  spec.controls.push_back(ButtonSpec(kSave, 2, "~S~ave", 10001));
  spec.controls.push_back(ButtonSpec(kCancel, 12, "~C~ancel", kEvCancel));
  return spec;
}

class FormTest : public ::testing::Test {
 protected:
  void Open(const FormSpec& spec = Sample()) {
    data_.assign(static_cast<size_t>(spec.data_size), ' ');
    data_.back() = 0;
    form_ = toolkit_.Open(std::make_unique<Form>(spec));
    form_->BindData(data_);
  }
  Event PressForEvent(int key) {
    backend_.PushKey(key);
    return toolkit_.WaitEvent();
  }
  int Press(int key) { return PressForEvent(key).code; }
  // A press on interior cell (row, col) of the form.
  int Click(int row, int col) {
    backend_.PushClick(form_->top() + row, form_->left() + col);
    return toolkit_.WaitEvent().code;
  }
  const Screen& Shown() {
    toolkit_.Refresh();
    return backend_.screen();
  }
  Cell At(int row, int col) { return Shown().At(form_->top() + row, form_->left() + col); }
  std::string Text(int row, int col, int len) {
    return Shown().TextAt(form_->top() + row, form_->left() + col, len);
  }
  int ChoiceByte() const { return data_[10]; }

  HeadlessBackend backend_;
  Toolkit toolkit_{backend_};
  Form* form_ = nullptr;
  std::vector<uint8_t> data_;
};

// --- Size and frame -----------------------------------------------------------

TEST_F(FormTest, SizeInTheResourceIncludesTheFrame) {
  Open();
  EXPECT_EQ(form_->rows(), 8);
  EXPECT_EQ(form_->cols(), 38);
  EXPECT_EQ(form_->outer_rows(), 10);
  EXPECT_EQ(form_->outer_cols(), 40);
  EXPECT_EQ(At(0, 0).ch, kBoxTopLeft);
  EXPECT_EQ(At(9, 39).ch, kBoxBottomRight);
  EXPECT_NE(Shown().RowText(form_->top()).find(" Sample "), std::string::npos);
  // The labels stand at 1-based interior positions.
  EXPECT_EQ(Text(1, 2, 5), "Name:");
}

TEST_F(FormTest, ControlsAreClippedToTheInterior) {
  FormSpec spec = Sample();
  spec.controls.push_back(Label(5, 30, "a caption far too long for the form"));
  spec.controls.push_back(Label(12, 2, "below the form"));
  Open(spec);
  toolkit_.OpenDesktop(DesktopSettings{});
  EXPECT_EQ(Text(5, 30, 9), "a caption");
  EXPECT_EQ(At(5, 39).ch, kBoxVertical) << "the frame was overwritten";
  EXPECT_EQ(At(5, 40).ch, ' ') << "text ran past the window";
  EXPECT_EQ(Shown().RowText(form_->top() + 12).find("below"), std::string::npos);
}

// --- Focus --------------------------------------------------------------------

TEST_F(FormTest, FirstFocusableControlHasTheFocusAtOpen) {
  Open();
  EXPECT_EQ(form_->focused_control_id(), kName);
}

TEST_F(FormTest, TabAndShiftTabSkipStaticTextAndWrap) {
  const struct {
    int key;
    std::vector<int> focus;  // after each press
  } cases[] = {
      {kKeyTab, {kKind, kSave, kCancel, kName, kKind}},
      {kKeyShiftTab, {kCancel, kSave, kKind, kName, kCancel}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Open();
    std::vector<int> seen;
    for (size_t i = 0; i < c.focus.size(); ++i) {
      EXPECT_EQ(Press(c.key), kEvNone);
      seen.push_back(form_->focused_control_id());
    }
    EXPECT_EQ(seen, c.focus);
    toolkit_.Close(form_);
  }
}

TEST_F(FormTest, FocusByIdIgnoresStaticTextAndUnknownIds) {
  Open();
  form_->Focus(kSave);
  EXPECT_EQ(form_->focused_control_id(), kSave);
  form_->Focus(kLabel);
  EXPECT_EQ(form_->focused_control_id(), kSave);
  form_->Focus(77);
  EXPECT_EQ(form_->focused_control_id(), kSave);
}

TEST_F(FormTest, CursorFollowsTheFocusedControl) {
  Open();
  toolkit_.Refresh();
  EXPECT_TRUE(backend_.cursor_visible());
  EXPECT_EQ(backend_.cursor_row(), form_->top() + 1);
  EXPECT_EQ(backend_.cursor_col(), form_->left() + 10);
  form_->Focus(kSave);
  toolkit_.Refresh();
  EXPECT_FALSE(backend_.cursor_visible());
}

// --- Hot letters --------------------------------------------------------------

TEST_F(FormTest, HotLettersPressButtonsAndPickOptions) {
  const struct {
    const char* name;
    int focus;
    int key;
    int code;
    int focus_after;
    int choice_byte;  // byte 10 afterwards (0: untouched)
  } cases[] = {
      {"Alt from a text field", kName, AltKey('s'), 10001, kName, 0},
      {"Alt+C gives cancel", kName, AltKey('c'), kEvCancel, kName, 0},
      {"letter alone in a text field is typed", kName, 's', kEvNone, kName, 0},
      {"letter alone on a button", kSave, 's', 10001, kSave, 0},
      {"upper-case letter alone", kCancel, 'S', 10001, kCancel, 0},
      {"letter alone on a choice", kKind, 'c', kEvCancel, kKind, 0},
      {"option letter focuses the choice", kSave, 'h', kEvNone, kKind, 2},
      {"Alt+option letter from a text field", kName, AltKey('p'), kEvNone, kKind, 3},
      {"unknown letter", kSave, 'z', kEvIgnored, kSave, 0},
      {"unknown Alt+letter", kName, AltKey('z'), kEvIgnored, kName, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    form_->Focus(c.focus);
    EXPECT_EQ(Press(c.key), c.code);
    EXPECT_EQ(form_->focused_control_id(), c.focus_after);
    EXPECT_EQ(ChoiceByte(), c.choice_byte);
    toolkit_.Close(form_);
  }
}

TEST_F(FormTest, LetterTypedInATextFieldLandsInTheField) {
  Open();
  Press('s');
  EXPECT_EQ(std::string(data_.begin(), data_.begin() + 10), "s         ");
}

// --- Buttons ------------------------------------------------------------------

TEST_F(FormTest, FocusedButtonIsPressedBySpaceOrEnter) {
  for (int key : {kKeySpace, kKeyEnter}) {
    SCOPED_TRACE(key);
    Open();
    form_->Focus(kSave);
    EXPECT_EQ(Press(key), 10001);
    form_->Focus(kCancel);
    EXPECT_EQ(Press(key), kEvCancel);
    toolkit_.Close(form_);
  }
}

TEST_F(FormTest, ClickPressesAButtonAndFocusesIt) {
  Open();
  EXPECT_EQ(Click(7, 3), 10001);
  EXPECT_EQ(form_->focused_control_id(), kSave);
  EXPECT_EQ(Click(7, 12), kEvCancel);
}

TEST_F(FormTest, ClicksOutsideControlsAreUsedUp) {
  Open();
  EXPECT_EQ(Click(1, 2), kEvNone);   // the label
  EXPECT_EQ(Click(6, 30), kEvNone);  // empty interior
  EXPECT_EQ(Click(9, 5), kEvNone);   // bottom frame line
  EXPECT_EQ(form_->focused_control_id(), kName);
  EXPECT_EQ(Click(0, kWindowMenuBoxCol + 1), kEvNone) << "a form has no window-menu box";
  EXPECT_NE(At(0, kWindowMenuBoxCol + 1).ch, kWindowMenuGlyph);
}

TEST_F(FormTest, ButtonsShowCaptionHotLetterAndFocus) {
  Open();
  // " Save " in the button colour with its hot letter in the hot colour.
  EXPECT_EQ(Text(7, 2, 6), " Save ");
  EXPECT_EQ(At(7, 2).attr, 0x20);
  EXPECT_EQ(At(7, 3).attr, 0x2E);
  EXPECT_EQ(At(7, 4).attr, 0x20);
  form_->Focus(kSave);
  EXPECT_EQ(Text(7, 2, 6), "[Save]");
  EXPECT_EQ(At(7, 4).attr, 0x1E);
  EXPECT_EQ(At(7, 3).attr, 0x1E) << "hot letter: focus background, hot foreground";
}

// --- Keys the form itself answers -------------------------------------------

TEST_F(FormTest, EscCancelsAndF1AsksForTheFocusedTopic) {
  const struct {
    int focus;
    int topic;
  } cases[] = {{kName, 21}, {kKind, 22}, {kSave, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.focus);
    Open();
    form_->Focus(c.focus);
    const Event help = PressForEvent(kKeyF1);
    EXPECT_EQ(help.code, kEvHelp);
    EXPECT_EQ(help.help_topic, c.topic);
    EXPECT_EQ(form_->HelpTopic(), c.topic);
    EXPECT_EQ(Press(kKeyEsc), kEvCancel);
    toolkit_.Close(form_);
  }
}

TEST_F(FormTest, CallbackSeesTheFormsCodes) {
  Open();
  std::vector<int> seen;
  form_->SetCallback([&](Window&, const Event& event) {
    seen.push_back(event.code);
    return event.code == 10001 ? kEvNone : event.code;
  });
  EXPECT_EQ(Press(AltKey('s')), kEvNone);
  EXPECT_EQ(Press(kKeyEsc), kEvCancel);
  EXPECT_EQ(seen, (std::vector<int>{10001, kEvCancel}));
}

// --- Choice -------------------------------------------------------------------

TEST_F(FormTest, ChoiceKeysSetItsByte) {
  const struct {
    const char* name;
    uint8_t initial;
    std::vector<int> keys;
    int expected;
  } cases[] = {
      {"Down from none picks the first", 0, {kKeyDown}, 1},
      {"Up from none picks the first", 0, {kKeyUp}, 1},
      {"Space from none picks the first", 0, {kKeySpace}, 1},
      {"out-of-range value counts as none", 7, {kKeyDown}, 1},
      {"Down moves on", 1, {kKeyDown}, 2},
      {"Down stops at the last", 2, {kKeyDown, kKeyDown, kKeyDown}, 3},
      {"Up stops at the first", 2, {kKeyUp, kKeyUp}, 1},
      {"End and Home", 2, {kKeyEnd}, 3},
      {"Home", 3, {kKeyHome}, 1},
      {"Space keeps a chosen value", 2, {kKeySpace}, 2},
      {"no key leaves it", 7, {}, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    data_[10] = c.initial;
    form_->Focus(kKind);
    for (int key : c.keys) EXPECT_EQ(Press(key), kEvNone);
    EXPECT_EQ(ChoiceByte(), c.expected);
    EXPECT_EQ(form_->focused_control_id(), kKind);
    toolkit_.Close(form_);
  }
}

TEST_F(FormTest, ChoiceShowsItsValue) {
  const struct {
    uint8_t value;
    std::string rows[3];
  } cases[] = {
      {0, {"( ) Text file", "( ) HTML file", "( ) Printer"}},
      {2, {"( ) Text file", "(*) HTML file", "( ) Printer"}},
      {3, {"( ) Text file", "( ) HTML file", "(*) Printer"}},
      {9, {"( ) Text file", "( ) HTML file", "( ) Printer"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Open();
    data_[10] = c.value;
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Text(3 + i, 10, static_cast<int>(c.rows[i].size())), c.rows[i]);
    toolkit_.Close(form_);
  }
}

TEST_F(FormTest, ChoiceClickPicksTheOptionAndEnterAccepts) {
  Open();
  EXPECT_EQ(Click(5, 12), kEvNone);
  EXPECT_EQ(ChoiceByte(), 3);
  EXPECT_EQ(form_->focused_control_id(), kKind);
  EXPECT_EQ(Click(4, 20), kEvNone);
  EXPECT_EQ(ChoiceByte(), 2);
  EXPECT_EQ(Press(kKeyEnter), kEvAccept);
  // The focused option is drawn in the focus colour, the others not.
  EXPECT_EQ(At(4, 10).attr, 0x1E);
  EXPECT_NE(At(5, 10).attr, 0x1E);
}

TEST_F(FormTest, ChoiceWithoutItsByteEditsNothing) {
  FormSpec spec = Sample();
  spec.data_size = 10;  // byte 10 lies outside
  Open(spec);
  form_->Focus(kKind);
  Press(kKeyDown);
  EXPECT_EQ(Text(3, 10, 3), "( )");
  EXPECT_EQ(std::string(data_.begin(), data_.end()), std::string(9, ' ') + '\0');
}

TEST_F(FormTest, KeysWithoutUseAreIgnored) {
  Open();
  form_->Focus(kSave);
  for (int key : {kKeyPgDn, kKeyF5, kKeyUp, kKeyIns}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(Press(key), kEvIgnored);
  }
}

}  // namespace
}  // namespace tk
