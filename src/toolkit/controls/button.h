// A push button: a caption with one hot letter, reporting its command number
// when pressed (Space or Enter while focused, a click, Alt+hot letter, or the
// hot letter alone while no text field has the focus). A button whose command
// is kEvAccept or kEvCancel therefore reports accept or cancel.
#pragma once

#include "toolkit/controls/control.h"

namespace tk {

class Button : public Control {
 public:
  Button(const ControlSpec& spec, const FormColours& colours);

  int Width() const override { return width_; }
  int Height() const override { return 1; }
  char hot_letter() const { return caption_.hot_letter(); }

  void Draw(Canvas& canvas, const DrawState& state) const override;
  EventCode HandleKey(int key, Toolkit& toolkit) override;
  EventCode HandleClick(const ControlClick& click, Toolkit& toolkit) override;
  EventCode HandleHotLetter(char letter) override;

 private:
  HotText caption_;
  int width_;
};

}  // namespace tk
