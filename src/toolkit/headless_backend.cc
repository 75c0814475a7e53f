#include "toolkit/headless_backend.h"

namespace tk {

void HeadlessBackend::PushKey(int key, uint32_t ticks_before) {
  script_.push_back(Step{InputEvent{InputEvent::Type::kKey, key, 0, 0}, ticks_before, {}});
}

void HeadlessBackend::PushKeys(std::initializer_list<int> keys) {
  for (int k : keys) PushKey(k);
}

void HeadlessBackend::PushText(std::string_view text) {
  for (char c : text) PushKey(static_cast<unsigned char>(c));
}

void HeadlessBackend::PushClick(int row, int col, uint32_t ticks_before) {
  script_.push_back(
      Step{InputEvent{InputEvent::Type::kMouseDown, kKeyNone, row, col}, ticks_before, {}});
}

void HeadlessBackend::PushResize() {
  script_.push_back(Step{InputEvent{InputEvent::Type::kResize, kKeyNone, 0, 0}, 0, {}});
}

void HeadlessBackend::PushAction(std::function<void()> action) {
  script_.push_back(Step{InputEvent{}, 0, std::move(action)});
}

InputEvent HeadlessBackend::ReadInput() {
  while (!script_.empty()) {
    Step step = std::move(script_.front());
    script_.pop_front();
    ticks_ += step.ticks_before;
    if (step.action) {
      step.action();
      continue;
    }
    return step.event;
  }
  return InputEvent{InputEvent::Type::kQuit, kKeyNone, 0, 0};
}

InputEvent HeadlessBackend::ReadInputUntil(uint32_t deadline) {
  while (!script_.empty() && script_.front().action) {
    ticks_ += script_.front().ticks_before;
    auto action = std::move(script_.front().action);
    script_.pop_front();
    action();
  }
  if (!script_.empty() && ticks_ + script_.front().ticks_before > deadline) {
    const uint32_t waited = deadline > ticks_ ? deadline - ticks_ : 0;
    script_.front().ticks_before -= waited;
    ticks_ += waited;
    return InputEvent{InputEvent::Type::kTimeout, kKeyNone, 0, 0};
  }
  return ReadInput();
}

void HeadlessBackend::SetCursor(int row, int col, bool visible) {
  cursor_row_ = row;
  cursor_col_ = col;
  cursor_visible_ = visible;
}

}  // namespace tk
