// One of several options, one a line from the control's row down, shown as
// "(*) Option" / "( ) Option". The choice keeps its value in one byte of the
// form's data buffer: 1 for the first option, 2 for the second, ... A byte
// outside 1..n shows no option chosen; the first Up, Down or Space then
// picks option 1. Up and Down move the choice (no wrap), a click or an
// option's hot letter picks that option.
#pragma once

#include <vector>

#include "toolkit/controls/control.h"

namespace tk {

class Choice : public Control {
 public:
  Choice(const ControlSpec& spec, const FormColours& colours);

  bool FocusOnHotLetter() const override { return true; }
  int Width() const override { return width_; }
  int Height() const override { return static_cast<int>(options_.size()); }

  // The chosen option (1-based), or 0 when the byte holds none of them.
  int value() const;

  void BindData(std::span<uint8_t> data) override;
  void Draw(Canvas& canvas, const DrawState& state) const override;
  EventCode HandleKey(int key, Toolkit& toolkit) override;
  EventCode HandleClick(const ControlClick& click, Toolkit& toolkit) override;
  EventCode HandleHotLetter(char letter) override;
  std::optional<std::pair<int, int>> Cursor() const override;

 private:
  void Set(int value);

  std::vector<HotText> options_;
  int width_;
  uint8_t* byte_ = nullptr;  // null when the buffer does not hold the byte
};

}  // namespace tk
