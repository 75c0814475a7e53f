#include "toolkit/toolkit.h"

#include <algorithm>

#include "toolkit/screen/events.h"

namespace tk {

Toolkit::Toolkit(Backend& backend) : backend_(backend) {}

Toolkit::~Toolkit() = default;

void Toolkit::OpenDesktop(const DesktopSettings& settings) {
  status_attr_ = settings.status_attr;
  background_.Fill(0, 0, 1, kScreenCols, ' ', settings.title_attr);
  const int len = static_cast<int>(settings.title.size());
  background_.Put(0, (40 - len / 2) - 1, settings.title, settings.title_attr);
  background_.Fill(1, 0, kScreenRows - 2, kScreenCols, settings.desktop_char,
                   settings.desktop_attr);
  background_.Fill(kScreenRows - 1, 0, 1, kScreenCols, ' ', status_attr_);
  backend_.SetSurround(Cell{settings.desktop_char, settings.desktop_attr});
  DrawStatusLine();
  desktop_open_ = true;
  Refresh();
}

void Toolkit::CloseDesktop() {
  desktop_open_ = false;
  backend_.Restore();
}

void Toolkit::ShowBareText(std::string_view line) {
  Screen bare;
  bare.Put(0, 0, line, 0x07);
  composed_ = bare;
  backend_.SetCursor(1, 0, false);
  backend_.Present(composed_);
}

void Toolkit::DirectWrite(int row, int col, std::string_view text, uint8_t attr) {
  background_.Put(row - 1, col - 1, text, attr);
}

void Toolkit::SetStatusLine(std::unique_ptr<StatusLine> status_line) {
  RemoveStatusLine();
  status_line_ = std::move(status_line);
  DrawStatusLine();
}

void Toolkit::RemoveStatusLine() {
  status_line_.reset();
  // Only the status line's own columns: the program writes its items
  // straight onto the rest of the row.
  background_.Fill(kScreenRows - 1, 0, 1, kStatusLineCols, ' ', status_attr_);
}

void Toolkit::DrawStatusLine() {
  if (status_line_) status_line_->Draw(background_, kScreenRows - 1);
}

void Toolkit::AddWindow(std::unique_ptr<Window> window) {
  window->opener_ = Active();
  windows_.push_back(std::move(window));
}

void Toolkit::Close(Window* window) {
  auto it = std::find_if(windows_.begin(), windows_.end(),
                         [&](const auto& w) { return w.get() == window; });
  if (it == windows_.end()) return;
  const bool was_active = Active() == window;
  Window* opener = window->opener_;
  closed_.push_back(std::move(*it));
  windows_.erase(it);
  if (modal_ == window) modal_ = nullptr;
  if (press_window_ == window) press_window_ = nullptr;
  // Windows this one opened fall back to its own opener, so no pointer to a
  // closed window stays behind.
  for (const auto& w : windows_)
    if (w->opener_ == window) w->opener_ = opener;
  if (was_active && opener) BringToFront(opener);
}

bool Toolkit::IsOpen(const Window* window) const {
  return std::any_of(windows_.begin(), windows_.end(),
                     [&](const auto& w) { return w.get() == window; });
}

void Toolkit::BringToFront(Window* window) {
  auto it = std::find_if(windows_.begin(), windows_.end(),
                         [&](const auto& w) { return w.get() == window; });
  if (it == windows_.end()) return;
  std::unique_ptr<Window> w = std::move(*it);
  windows_.erase(it);
  w->set_hidden(false);
  windows_.push_back(std::move(w));
}

Window* Toolkit::Active() const {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if (!(*it)->hidden()) return it->get();
  return nullptr;
}

const std::vector<Window*> Toolkit::Windows() const {
  std::vector<Window*> out;
  for (const auto& w : windows_) out.push_back(w.get());
  return out;
}

void Toolkit::PostEvent(EventCode code) { posted_.push_back(code); }

void Toolkit::Compose() {
  composed_ = background_;
  for (const auto& w : windows_)
    if (!w->hidden()) w->Draw(composed_);
  if (!note_.empty()) {
    composed_.Fill(kScreenRows - 1, 0, 1, kScreenCols, ' ', status_attr_);
    composed_.Put(kScreenRows - 1, 1, note_, status_attr_);
  }
}

void Toolkit::Refresh() {
  Compose();
  Window* active = Active();
  auto cursor = active ? active->CursorPosition() : std::nullopt;
  if (cursor) {
    backend_.SetCursor(cursor->first, cursor->second, true);
  } else {
    backend_.SetCursor(0, 0, false);
  }
  backend_.Present(composed_);
}

namespace {
constexpr uint32_t kMsPerTick = 55;

// Deadlines compare by their distance, so that the clock may wrap.
bool Reached(uint32_t now, uint32_t deadline) { return static_cast<int32_t>(now - deadline) >= 0; }
}  // namespace

Toolkit::TimerId Toolkit::StartTimer(uint32_t delay_ms, std::function<void()> action,
                                     TimerKind kind) {
  const uint32_t delay = (delay_ms + kMsPerTick - 1) / kMsPerTick;
  const TimerId id = next_timer_id_++;
  timers_.push_back(Timer{id, backend_.Ticks() + delay, delay, kind, std::move(action)});
  return id;
}

void Toolkit::CancelTimer(TimerId id) {
  std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

bool Toolkit::TimerPending(TimerId id) const {
  return std::any_of(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
}

bool Toolkit::RunDueTimers() {
  bool ran = false;
  for (;;) {
    const uint32_t now = backend_.Ticks();
    auto due = std::find_if(timers_.begin(), timers_.end(),
                            [now](const Timer& t) { return Reached(now, t.deadline); });
    if (due == timers_.end()) return ran;
    // Taken out before it runs: the action may start or cancel timers.
    std::function<void()> action = std::move(due->action);
    timers_.erase(due);
    action();
    ran = true;
  }
}

void Toolkit::RestartIdleTimers() {
  const uint32_t now = backend_.Ticks();
  for (Timer& t : timers_)
    if (t.kind == TimerKind::kIdle) t.deadline = now + t.delay;
}

void Toolkit::SetIdleHook(uint32_t idle_ticks, std::function<void()> hook) {
  if (idle_timer_ != 0) CancelTimer(idle_timer_);
  idle_timer_ = 0;
  idle_ticks_ = hook ? idle_ticks : 0;
  idle_hook_ = std::move(hook);
  ArmIdleTimer();
}

void Toolkit::ArmIdleTimer() {
  if (idle_ticks_ == 0 || in_idle_hook_) return;
  idle_timer_ = StartTimer(
      idle_ticks_ * kMsPerTick, [this] { RunIdleHook(); }, TimerKind::kIdle);
}

void Toolkit::RunIdleHook() {
  idle_timer_ = 0;  // it has fired
  in_idle_hook_ = true;
  struct Rearm {
    Toolkit& tk;
    ~Rearm() {
      tk.in_idle_hook_ = false;
      if (tk.idle_timer_ == 0) tk.ArmIdleTimer();
    }
  } rearm{*this};
  // A copy: the hook may set another hook.
  const std::function<void()> hook = idle_hook_;
  hook();
}

InputEvent Toolkit::ReadInput() {
  for (;;) {
    const InputEvent event = ReadAnyInput();
    // Small loops wait for a key of their own; a paste's markers are none.
    if (event.type == InputEvent::Type::kKey &&
        (event.key == kKeyPasteBegin || event.key == kKeyPasteEnd)) {
      pasting_ = event.key == kKeyPasteBegin;
      continue;
    }
    return event;
  }
}

InputEvent Toolkit::ReadAnyInput() {
  for (;;) {
    RunDueTimers();
    Refresh();
    InputEvent event;
    if (!put_back_.empty()) {
      event = put_back_.front();
      put_back_.pop_front();
    } else if (timers_.empty()) {
      event = backend_.ReadInput();
    } else {
      const uint32_t now = backend_.Ticks();
      uint32_t next = timers_.front().deadline;
      for (const Timer& t : timers_)
        if (static_cast<int32_t>(t.deadline - now) < static_cast<int32_t>(next - now))
          next = t.deadline;
      std::optional<InputEvent> got = backend_.ReadInputUntil(next);
      if (!got) continue;  // a timer is due
      event = *got;
    }
    if (event.type == InputEvent::Type::kKey || event.type == InputEvent::Type::kMouseDown) {
      note_.clear();
      RestartIdleTimers();
    }
    switch (event.type) {
      case InputEvent::Type::kQuit: throw SessionEnded();
      case InputEvent::Type::kResize: continue;  // the next pass repaints everything
      case InputEvent::Type::kKey:
      case InputEvent::Type::kMouseDown: return event;
    }
  }
}

Event Toolkit::Dispatch(Window* window, Event event) {
  if (window && event.code != kEvNone && window->callback())
    event.code = window->callback()(*window, event);
  return event;
}

void Toolkit::Notify(Window* window, EventCode code) {
  if (window && window->callback()) window->callback()(*window, Event{.code = code});
}

Event Toolkit::WaitEvent() {
  closed_.clear();
  if (!posted_.empty()) {
    const EventCode code = posted_.front();
    posted_.pop_front();
    return Dispatch(Active(), Event{.code = code});
  }
  const InputEvent input = ReadAnyInput();
  const bool came_back = BringBackHidden();
  if (input.type == InputEvent::Type::kMouseDown) return came_back ? Event{} : HandleMouse(input);

  // A key between two presses keeps them from making a double click.
  press_window_ = nullptr;
  Window* active = Active();
  Event event{.key = input.key};
  if (auto code = HandlePasteKey(active, input)) {
    event.code = *code;
    return event;
  }
  if (input.key == kKeyF1) event.help_topic = active ? active->HelpTopic() : 0;
  if (!modal_ && status_line_) {
    if (auto command = status_line_->CommandForKey(input.key)) {
      event.code = *command;
      return Dispatch(active, event);
    }
  }
  event.code = active ? active->HandleInput(input, *this) : KeyEventCode(input.key);
  return Dispatch(active, event);
}

bool Toolkit::BringBackHidden() {
  if (Active() != nullptr || windows_.empty()) return false;
  Window* back = windows_.back().get();
  BringToFront(back);
  Notify(back, kEvActivated);
  return true;
}

std::optional<EventCode> Toolkit::HandlePasteKey(Window* active, const InputEvent& event) {
  const bool marker = event.key == kKeyPasteBegin || event.key == kKeyPasteEnd;
  if (marker) {
    pasting_ = event.key == kKeyPasteBegin;
    // The focused field hears of the paste's bounds (to tell what it cut);
    // no one else has a use for them.
    if (active && active->TakesText()) active->HandleInput(event, *this);
    return kEvNone;
  }
  if (!pasting_) return std::nullopt;
  // Pasted text is text, never commands: its line ends and tabs must not
  // accept a form or move on, and its letters must not act as hot keys
  // where no field takes them.
  const bool text_key =
      (IsCharKey(event.key) && event.key >= kKeySpace) || IsUnicodeCharKey(event.key);
  if (!active || !active->TakesText() || !text_key) return kEvNone;
  return std::nullopt;
}

int Toolkit::CountClicks(const Window* target, const InputEvent& input) {
  const uint32_t now = Ticks();
  const bool second = target != nullptr && target == press_window_ && input.row == press_row_ &&
                      now - press_tick_ <= kDoubleClickTicks;
  // A third quick press starts a new pair.
  press_window_ = second ? nullptr : target;
  press_row_ = input.row;
  press_tick_ = now;
  return second ? 2 : 1;
}

Event Toolkit::HandleMouse(InputEvent input) {
  // Windows in front are tested first; with a modal window, the windows
  // behind it do not take clicks.
  Window* target = nullptr;
  bool blocked = false;
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if ((*it)->hidden()) continue;
    if ((*it)->Contains(input.row, input.col)) {
      target = it->get();
      break;
    }
    if (it->get() == modal_) {
      blocked = true;
      break;
    }
  }
  input.clicks = CountClicks(target, input);
  Event event{.row = input.row, .col = input.col, .clicks = input.clicks};
  if (blocked) return event;
  if (!target) {
    if (input.row == kScreenRows - 1 && !modal_ && status_line_) {
      if (auto command = status_line_->CommandAt(input.col)) {
        if (*command == kEvHelp) event.help_topic = Active() ? Active()->HelpTopic() : 0;
        event.code = *command;
        return Dispatch(Active(), event);
      }
    }
    return event;
  }
  Window* active = Active();
  if (target != active) {
    Notify(active, kEvDeactivated);
    if (!IsOpen(target)) return event;
    BringToFront(target);
    Notify(target, kEvActivated);
    if (Active() != target) return event;  // the callback put another window in front
  }
  event.code = target->HandleInput(input, *this);
  return Dispatch(target, event);
}

}  // namespace tk
