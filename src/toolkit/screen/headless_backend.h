// The back-end that program tests drive: an in-memory screen, a script of
// keys and mouse presses, and a virtual clock. When the script runs out the
// session ends (the program shuts down as if the terminal had closed), so a
// test pushes its keys, runs the program and then reads the screen and files.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "toolkit/screen/backend.h"

namespace tk {

class HeadlessBackend : public Backend {
 public:
  // Each step first advances the clock by ticks_before.
  void PushKey(int key, uint32_t ticks_before = 1);
  void PushKeys(std::initializer_list<int> keys);
  // One key per CP437 byte.
  void PushText(std::string_view text);
  // One key per character of UTF-8 text, as a terminal's typing gives them
  // (KeyForTypedChar), each with the character typed.
  void PushUtf8(std::string_view utf8);
  void PushClick(int row, int col, uint32_t ticks_before = 1);  // 0-based cell
  void PushResize();
  // Runs when the script reaches it, with the screen as last shown; lets a
  // test look at an intermediate screen or change files between keys.
  void PushAction(std::function<void()> action);
  // Lets the virtual clock run on by `ticks` with no input, so that timers
  // due meanwhile fire before the next step.
  void PushPause(uint32_t ticks);

  bool script_done() const { return script_.empty(); }
  const Screen& screen() const { return screen_; }
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  bool cursor_visible() const { return cursor_visible_; }
  bool restored() const { return restored_; }
  // Every text sent to the terminal's clipboard, in order ("" = cleared).
  const std::vector<std::string>& clipboard_writes() const { return clipboard_writes_; }
  int full_repaints() const { return full_repaints_; }
  int beeps() const { return beeps_; }

  void Present(const Screen& screen) override { screen_ = screen; }
  InputEvent ReadInput() override;
  uint32_t Ticks() override { return ticks_; }
  void SetCursor(int row, int col, bool visible) override;
  void Restore() override { restored_ = true; }
  // The clock stops at the deadline when the next step lies beyond it; the
  // rest of that step's wait is kept for it.
  std::optional<InputEvent> ReadInputUntil(uint32_t deadline_ticks) override;
  void SendClipboard(std::string_view utf8_text) override {
    clipboard_writes_.emplace_back(utf8_text);
  }
  void RepaintAll() override { ++full_repaints_; }
  void Beep() override { ++beeps_; }

 private:
  // The next input; nothing when a deadline comes first.
  std::optional<InputEvent> NextEvent(std::optional<uint32_t> deadline_ticks);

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
  std::vector<std::string> clipboard_writes_;
  int full_repaints_ = 0;
  int beeps_ = 0;
};

}  // namespace tk
