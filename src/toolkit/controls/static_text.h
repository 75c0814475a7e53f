// A caption at a fixed place of a form. It takes no focus and no input.
#pragma once

#include "toolkit/controls/control.h"

namespace tk {

class StaticText : public Control {
 public:
  StaticText(const ControlSpec& spec, const FormColours& colours);

  bool Focusable() const override { return false; }
  int Width() const override;
  int Height() const override { return 1; }
  void Draw(Canvas& canvas, const DrawState& state) const override;

 private:
  HotText caption_;
};

}  // namespace tk
