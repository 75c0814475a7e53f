/*
 * Replays a scripted session: the Push methods queue steps, and both read methods take them from
 * the front through NextEvent, the one place where the virtual clock moves. An action step runs
 * inside the read and yields no event, and an empty script reads as kQuit on each call.
 */
#include "toolkit/screen/headless_backend.h"

#include "platform/unicode_text.h"
#include "toolkit/screen/terminal_keys.h"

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

void HeadlessBackend::PushUtf8(std::string_view utf8) {
  for (char32_t ch : platform::DecodeUtf8(utf8)) {
    InputEvent event;
    event.key = KeyForTypedChar(ch);
    event.ch = ch;
    // A character that KeyForTypedChar gives no key for is skipped and costs no tick.
    if (event.key != kKeyNone) script_.push_back(Step{event, 1, {}});
  }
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

void HeadlessBackend::PushPause(uint32_t ticks) {
  // The empty lambda makes this an action step, so NextEvent spends the ticks and goes on instead
  // of returning the default event as a key.
  script_.push_back(Step{InputEvent{}, ticks, [] {}});
}

std::optional<InputEvent> HeadlessBackend::ReadInputUntil(uint32_t deadline_ticks) {
  return NextEvent(deadline_ticks);
}

// Without a deadline NextEvent always returns an event, so the dereference holds.
InputEvent HeadlessBackend::ReadInput() { return *NextEvent(std::nullopt); }

std::optional<InputEvent> HeadlessBackend::NextEvent(std::optional<uint32_t> deadline_ticks) {
  while (!script_.empty()) {
    Step& next = script_.front();
    // With the clock at 1000, a wait of 50 and a deadline of 1020, the clock stops at 1020 and the
    // step keeps a wait of 30. A step due exactly at the deadline is still delivered.
    if (deadline_ticks && ticks_ + next.ticks_before > *deadline_ticks) {
      // A deadline already passed leaves the clock where it is.
      if (*deadline_ticks > ticks_) {
        next.ticks_before -= *deadline_ticks - ticks_;
        ticks_ = *deadline_ticks;
      }
      return std::nullopt;
    }
    // The step leaves the queue before its action runs, so an action can push further steps; they
    // go behind those already queued.
    Step step = std::move(next);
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

void HeadlessBackend::SetCursor(int row, int col, bool visible) {
  cursor_row_ = row;
  cursor_col_ = col;
  cursor_visible_ = visible;
}

}  // namespace tk
