// A menu window built from a MenuSpec: one item a line, a selection bar,
// hot letters. Up / Down / Home / End move the bar; Enter or the item's hot
// letter alone (or Alt+letter) reports the item's command; a click on an
// item reports its command; Esc gives kEvCancel; F1 asks for help with the
// bar item's topic. The frame carries the window-menu box (kEvWindowMenu).
#pragma once

#include "toolkit/resource/resource.h"
#include "toolkit/screen/window.h"

namespace tk {

class Menu : public Window {
 public:
  explicit Menu(const MenuSpec& spec);

  const MenuSpec& spec() const { return spec_; }
  int selected() const { return selected_; }  // 0-based item index
  void Select(int index);

  void Draw(Screen& screen) const override;
  EventCode HandleInput(const InputEvent& event, Toolkit& toolkit) override;
  int HelpTopic() const override;

 private:
  MenuSpec spec_;
  int selected_ = 0;
};

}  // namespace tk
