#include "toolkit/controls/button.h"

#include "toolkit/screen/keys.h"

namespace tk {

Button::Button(const ControlSpec& spec, const FormColours& colours)
    : Control(spec, colours),
      caption_(ParseHotText(spec.caption)),
      width_(spec.width > 0 ? spec.width : static_cast<int>(caption_.plain.size()) + 2) {}

// " Save " normally, "[Save]" under the focus: the brackets keep the focus
// visible on terminals that show few colours.
void Button::Draw(Canvas& canvas, const DrawState& state) const {
  const FormColours& c = colours();
  const uint8_t attr = state.focused ? c.focus : c.button;
  const uint8_t hot = state.focused ? FocusedHot(c) : c.hot;
  const int row = spec().row;
  const int col = spec().col;
  canvas.Fill(row, col, width_, ' ', attr);
  // A caption wider than the button is cut at the button's own width.
  HotText shown = caption_;
  if (static_cast<int>(shown.plain.size()) > width_)
    shown.plain.resize(static_cast<size_t>(width_));
  const int len = static_cast<int>(shown.plain.size());
  canvas.PutHot(row, col + (width_ - len) / 2, shown, attr, hot);
  if (state.focused && width_ >= len + 2) {
    canvas.Set(row, col, '[', attr);
    canvas.Set(row, col + width_ - 1, ']', attr);
  }
}

EventCode Button::HandleKey(int key, Toolkit&) {
  if (key == kKeySpace || key == kKeyEnter) return spec().command;
  return kNotHandled;
}

EventCode Button::HandleClick(const ControlClick&, Toolkit&) { return spec().command; }

EventCode Button::HandleHotLetter(char letter) {
  return letter != 0 && letter == hot_letter() ? spec().command : kNotHandled;
}

}  // namespace tk
