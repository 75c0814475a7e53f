// The back-end that program tests drive: an in-memory screen, a script of
// keys and mouse presses, and a virtual clock. When the script runs out the
// session ends (the program shuts down as if the terminal had closed), so a
// test pushes its keys, runs the program and then reads the screen and files.
#pragma once

#include <deque>
#include <functional>
#include <string_view>
#include <variant>

#include "toolkit/backend.h"

namespace tk {

class HeadlessBackend : public Backend {
 public:
  // Each step first advances the clock by ticks_before.
  void PushKey(int key, uint32_t ticks_before = 1);
  void PushKeys(std::initializer_list<int> keys);
  // One key per CP437 byte.
  void PushText(std::string_view text);
  void PushClick(int row, int col, uint32_t ticks_before = 1);  // 0-based cell
  void PushResize();
  // Runs when the script reaches it, with the screen as last shown; lets a
  // test look at an intermediate screen or change files between keys.
  void PushAction(std::function<void()> action);

  bool script_done() const { return script_.empty(); }
  const Screen& screen() const { return screen_; }
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  bool cursor_visible() const { return cursor_visible_; }
  bool restored() const { return restored_; }
  int beeps() const { return beeps_; }

  void Present(const Screen& screen) override { screen_ = screen; }
  InputEvent ReadInput() override;
  // On the virtual clock: when the next step would come after the deadline,
  // the clock moves to the deadline and the step waits for the rest.
  InputEvent ReadInputUntil(uint32_t deadline) override;
  uint32_t Ticks() override { return ticks_; }
  void SetCursor(int row, int col, bool visible) override;
  void Restore() override { restored_ = true; }
  void Beep() override { ++beeps_; }

 private:
  struct Step {
    InputEvent event;
    uint32_t ticks_before = 1;
    std::function<void()> action;
  };
  std::deque<Step> script_;
  Screen screen_;
  uint32_t ticks_ = 1000;
  int cursor_row_ = 0;
  int cursor_col_ = 0;
  bool cursor_visible_ = false;
  bool restored_ = false;
  int beeps_ = 0;
};

}  // namespace tk
