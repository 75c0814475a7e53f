// A form: a framed window built from a FormSpec, whose controls edit a data
// buffer bound by the caller (text fields edit fixed-length byte areas in
// place, a choice sets one byte to 1, 2, 3 ...), with buttons that report
// their command numbers and list controls fed from a table of lines.
//
// Keys: Tab / Shift-Tab move the focus; Enter accepts (kEvAccept) - in a
// text field too; Esc cancels (kEvCancel); F1 asks for help (kEvHelp, with
// the focused control's topic). Alt+letter presses the button with that hot
// letter from anywhere in the form; the letter alone does so when no text
// field has the focus; Space or Enter press the focused button. In a list,
// Enter and Space choose the line (kEvListChoose), movement keys move the
// selection (kEvListMove), Ins and Del arrive as kEvIns and kEvDel. A click
// presses a button, focuses a field, picks a choice or selects a list line;
// a second click on the same line within 8 ticks chooses it. Keys the form
// has no use for give kEvIgnored.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/controls/line_source.h"
#include "toolkit/resource/resource.h"
#include "toolkit/screen/window.h"

namespace tk {

class Control;

class Form : public Window {
 public:
  // The spec's rows and cols count the frame, as in the resource file; the
  // window's interior is two rows and two columns smaller. The first
  // control that takes the focus (any but static text) has it.
  explicit Form(const FormSpec& spec);
  ~Form() override;

  const FormSpec& spec() const { return spec_; }

  // The data buffer the controls edit; it must outlive the form. Controls
  // whose area lies outside the buffer show nothing and edit nothing.
  void BindData(std::span<uint8_t> data);
  // Makes text field `control_id` a UTF-8 field (utf8_field.h) that edits
  // *text, at most `limit` code points; *text must outlive the form (or be
  // re-bound). The field keeps its place, size and options; the data
  // buffer no longer reaches it.
  void BindText(int control_id, std::string* text, int limit);
  // Feeds list control `control_id` from `lines` (entries 1 .. size()-1 are
  // shown; entry 0 is not) with the selected line number kept in
  // *selection. Both must outlive the form (or be re-bound).
  void BindList(int control_id, const std::vector<std::string>* lines, int16_t* selection);
  // The same from a source that makes lines as they are drawn.
  void BindList(int control_id, LineSource* source, int16_t* selection);
  // Selects a line of a list and scrolls so that its page is shown.
  void SelectLine(int control_id, int line);
  // Re-reads everything from the bound data (after the program changed it).
  void Redraw();
  // Text field `control_id` keeps the characters typed in `cells`, one per
  // byte of its area (TextField::KeepCharacters); after BindData.
  void KeepCharacters(int control_id, std::span<char32_t> cells);
  // Gives the input focus to a control (by its id).
  void Focus(int control_id);
  int focused_control_id() const;

  void Draw(Screen& screen) const override;
  EventCode HandleInput(const InputEvent& event, Toolkit& toolkit) override;
  int HelpTopic() const override;
  bool TakesText() const override;
  std::optional<std::pair<int, int>> CursorPosition() const override;

 private:
  void SetFocus(int index);
  // Next (step 1) or previous (-1) control that takes the focus, wrapping.
  void MoveFocus(int step);
  Control* Find(int control_id) const;
  EventCode PressHotLetter(char letter);  // kNotHandled when no control has it
  EventCode HandleClick(const InputEvent& event, Toolkit& toolkit);

  FormSpec spec_;
  std::vector<std::unique_ptr<Control>> controls_;
  int focus_ = -1;  // index into controls_
  bool has_password_ = false;
  bool reveal_ = false;  // F2: password fields show their text
};

// Window style of a form: frame, colours and title from its spec; no
// window-menu box (the window menu belongs to menus).
WindowStyle FormStyle(const FormSpec& spec);

}  // namespace tk
