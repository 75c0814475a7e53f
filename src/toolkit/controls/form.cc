#include "toolkit/controls/form.h"

#include <algorithm>

#include "toolkit/controls/button.h"
#include "toolkit/controls/choice.h"
#include "toolkit/controls/control.h"
#include "toolkit/controls/list_box.h"
#include "toolkit/controls/static_text.h"
#include "toolkit/controls/text_field.h"
#include "toolkit/controls/utf8_field.h"
#include "toolkit/screen/events.h"
#include "toolkit/screen/keys.h"
#include "toolkit/toolkit.h"

namespace tk {

namespace {

// A form's size in its resource counts the frame; a window's counts only
// the interior the controls are placed in.
int InteriorRows(const FormSpec& spec) { return spec.rows - 2; }
int InteriorCols(const FormSpec& spec) { return spec.cols - 2; }

std::unique_ptr<Control> MakeControl(ControlSpec spec, const FormColours& colours,
                                     int interior_cols) {
  switch (spec.kind) {
    case ControlKind::kButton: return std::make_unique<Button>(spec, colours);
    case ControlKind::kChoice: return std::make_unique<Choice>(spec, colours);
    case ControlKind::kTextField: return std::make_unique<TextField>(spec, colours);
    case ControlKind::kList:
      // A list without a width runs to the right edge of the form.
      if (spec.width <= 0) spec.width = std::max(interior_cols - spec.col + 1, 1);
      return std::make_unique<ListBox>(spec, colours);
    case ControlKind::kStaticText: break;
  }
  return std::make_unique<StaticText>(spec, colours);
}

FormColours ColoursOf(const FormSpec& spec) {
  return FormColours{spec.text_attr, spec.field_attr, spec.focus_attr, spec.button_attr,
                     spec.hot_attr};
}

}  // namespace

// A form answers and closes; only menus offer the window menu, so a form
// draws no box that a click would ignore.
WindowStyle FormStyle(const FormSpec& spec) {
  WindowStyle style = FramedStyleOf(spec);
  style.window_menu_box = false;
  return style;
}

Form::Form(const FormSpec& spec)
    : Window(InteriorRows(spec), InteriorCols(spec), spec.title, FormStyle(spec)), spec_(spec) {
  const FormColours colours = ColoursOf(spec);
  for (const ControlSpec& c : spec_.controls) {
    controls_.push_back(MakeControl(c, colours, cols()));
    if (c.kind == ControlKind::kTextField && c.password) has_password_ = true;
  }
  for (size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i]->Focusable()) {
      SetFocus(static_cast<int>(i));
      break;
    }
  }
}

Form::~Form() = default;

void Form::BindText(int control_id, std::string* text, int limit) {
  for (size_t i = 0; i < controls_.size(); ++i) {
    const ControlSpec& spec = controls_[i]->spec();
    if (spec.id != control_id || spec.kind != ControlKind::kTextField) continue;
    const bool focused = focus_ == static_cast<int>(i);
    controls_[i] = std::make_unique<Utf8Field>(spec, ColoursOf(spec_), text, limit);
    if (focused) controls_[i]->OnFocus();
    return;
  }
}

void Form::SetFocus(int index) {
  if (index == focus_) return;
  if (focus_ >= 0) controls_[focus_]->OnBlur();
  focus_ = index;
  if (focus_ >= 0) controls_[focus_]->OnFocus();
}

void Form::MoveFocus(int step) {
  const int n = static_cast<int>(controls_.size());
  if (n == 0) return;
  int i = focus_ < 0 ? (step > 0 ? -1 : 0) : focus_;
  for (int k = 0; k < n; ++k) {
    i = ((i + step) % n + n) % n;
    if (controls_[i]->Focusable()) {
      SetFocus(i);
      return;
    }
  }
}

Control* Form::Find(int control_id) const {
  for (const auto& c : controls_)
    if (c->id() == control_id && c->Focusable()) return c.get();
  return nullptr;
}

void Form::BindData(std::span<uint8_t> data) {
  for (auto& c : controls_) c->BindData(data);
}

void Form::BindList(int control_id, const std::vector<std::string>* lines, int16_t* selection) {
  if (auto* list = dynamic_cast<ListBox*>(Find(control_id))) list->Bind(lines, selection);
}

void Form::BindList(int control_id, LineSource* source, int16_t* selection) {
  if (auto* list = dynamic_cast<ListBox*>(Find(control_id))) list->Bind(source, selection);
}

void Form::SelectLine(int control_id, int line) {
  if (auto* list = dynamic_cast<ListBox*>(Find(control_id))) list->SelectLine(line);
}

void Form::Redraw() {
  for (auto& c : controls_) c->Reload();
}

void Form::Focus(int control_id) {
  for (size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i]->id() == control_id && controls_[i]->Focusable()) {
      // Asked for explicitly, the focus arrives afresh even on the control
      // that has it: a text field's next character replaces its text again.
      if (focus_ == static_cast<int>(i)) {
        controls_[i]->OnFocus();
      } else {
        SetFocus(static_cast<int>(i));
      }
      return;
    }
  }
}

void Form::KeepCharacters(int control_id, std::span<char32_t> cells) {
  if (auto* field = dynamic_cast<TextField*>(Find(control_id))) field->KeepCharacters(cells);
}

int Form::focused_control_id() const { return focus_ >= 0 ? controls_[focus_]->id() : 0; }

void Form::Draw(Screen& screen) const {
  Window::Draw(screen);
  Canvas canvas(screen, ScreenRow(1), ScreenCol(1), rows(), cols());
  for (size_t i = 0; i < controls_.size(); ++i) {
    controls_[i]->Draw(canvas, DrawState{static_cast<int>(i) == focus_, reveal_});
  }
}

EventCode Form::PressHotLetter(char letter) {
  if (letter == 0) return kNotHandled;
  for (size_t i = 0; i < controls_.size(); ++i) {
    const EventCode code = controls_[i]->HandleHotLetter(letter);
    if (code == kNotHandled) continue;
    if (controls_[i]->FocusOnHotLetter()) SetFocus(static_cast<int>(i));
    return code;
  }
  return kNotHandled;
}

EventCode Form::HandleInput(const InputEvent& event, Toolkit& toolkit) {
  if (event.type == InputEvent::Type::kMouseDown) return HandleClick(event, toolkit);
  if (event.type != InputEvent::Type::kKey) return kEvNone;
  const int key = event.key;

  if (IsAltKey(key)) {
    const EventCode code = PressHotLetter(HotLetterOfKey(key));
    return code == kNotHandled ? kEvIgnored : code;
  }
  Control* focused = focus_ >= 0 ? controls_[focus_].get() : nullptr;
  if (focused) {
    const EventCode code = focused->HandleCharKey(key, event.ch, toolkit);
    if (code != kNotHandled) return code;
  }
  const bool in_text = focused && focused->TakesText();
  switch (key) {
    case kKeyTab: MoveFocus(1); return kEvNone;
    case kKeyShiftTab: MoveFocus(-1); return kEvNone;
    case kKeyEsc: return kEvCancel;
    case kKeyF1: return kEvHelp;
    // Enter accepts even from a text field, and Up and Down there go to the
    // form's own handling (the entry form pages with them); Tab moves the focus.
    case kKeyEnter: return kEvAccept;
    case kKeyUp:
    case kKeyDown:
      if (!in_text) return kEvIgnored;
      return key == kKeyUp ? kEvUp : kEvDown;
    case kKeyF2:
      if (!has_password_) return kEvIgnored;
      reveal_ = !reveal_;
      return kEvNone;
    default: break;
  }
  if (!in_text && IsCharKey(key)) {
    const EventCode code = PressHotLetter(HotLetterOfKey(key));
    if (code != kNotHandled) return code;
  }
  return kEvIgnored;
}

EventCode Form::HandleClick(const InputEvent& event, Toolkit& toolkit) {
  const int row = event.row - ScreenRow(1) + 1;
  const int col = event.col - ScreenCol(1) + 1;
  if (row < 1 || row > rows() || col < 1 || col > cols())
    return Window::HandleInput(event, toolkit);
  for (size_t i = 0; i < controls_.size(); ++i) {
    Control& c = *controls_[i];
    if (!c.Focusable() || !c.Hit(row, col)) continue;
    const bool arrived = focus_ != static_cast<int>(i);
    SetFocus(static_cast<int>(i));
    return c.HandleClick(ControlClick{row, col, event.clicks, arrived}, toolkit);
  }
  return kEvNone;
}

bool Form::TakesText() const { return focus_ >= 0 && controls_[focus_]->TakesText(); }

int Form::HelpTopic() const {
  if (focus_ >= 0 && controls_[focus_]->spec().help_topic != 0)
    return controls_[focus_]->spec().help_topic;
  return spec_.help_topic;
}

std::optional<std::pair<int, int>> Form::CursorPosition() const {
  if (focus_ < 0) return std::nullopt;
  auto cell = controls_[focus_]->Cursor();
  if (!cell || cell->first < 1 || cell->first > rows() || cell->second < 1 || cell->second > cols())
    return std::nullopt;
  return std::make_pair(ScreenRow(cell->first), ScreenCol(cell->second));
}

}  // namespace tk
