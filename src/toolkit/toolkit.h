// The desktop and its event wait. The toolkit owns every open window in a
// z-order (last = front = active), draws the desktop background (title row,
// desktop, status row and the program's direct writes) under them, and turns
// input into event codes: each event goes to the active window, first to the
// window's own handling (menu, form, list), then to its callback, whose
// result the wait returns.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/screen/backend.h"
#include "toolkit/screen/screen.h"
#include "toolkit/screen/window.h"
#include "toolkit/status_line.h"

namespace tk {

// Thrown out of the event wait when the session ends under the program (the
// terminal was closed, a termination signal arrived, a test script ran out).
// The program catches it at the top and shuts down in order.
struct SessionEnded : std::runtime_error {
  SessionEnded() : std::runtime_error("session ended") {}
};

struct DesktopSettings {
  std::string title = "Linkvault";
  uint8_t title_attr = 0x70;
  uint8_t desktop_char = ' ';
  uint8_t desktop_attr = 0x07;
  uint8_t status_attr = 0x70;
};

// A full text field refused typed or pasted text: the field's limit (bytes
// of a DOS field, characters of a UTF-8 one) and whether it was a paste;
// for a paste, how many of its characters went in (the rest of it begins
// after the kept-th character the field took).
struct FieldFullReport {
  int limit = 0;
  bool pasted = false;
  int kept = 0;
};

class Toolkit {
 public:
  explicit Toolkit(Backend& backend);
  ~Toolkit();

  Backend& backend() { return backend_; }

  // Draws the title row, the desktop and the status row.
  void OpenDesktop(const DesktopSettings& settings);
  // Gives the terminal back.
  void CloseDesktop();
  // Clears the whole screen, writes a line at the top left and shows it at
  // once, outside any window (the load-error report).
  void ShowBareText(std::string_view line);

  // Direct write into the desktop background at a 1-based row and column.
  // Windows cover it; it stays when they close, and status-line redraws do
  // not touch it outside the status items' own columns.
  void DirectWrite(int row, int col, std::string_view text, uint8_t attr);

  // Status line on row 25; replaces one shown before. Its hot keys work
  // while no window is modal.
  void SetStatusLine(std::unique_ptr<StatusLine> status_line);
  void RemoveStatusLine();

  // Windows. Open puts the window in front (active) and returns it; the
  // toolkit owns it. Close takes it off the screen; it is destroyed at the
  // next event wait, so a callback may close its own window. Closing the
  // active window brings back (in front, shown) the window that was active
  // when it opened, if that one is still open.
  template <class W>
  W* Open(std::unique_ptr<W> window) {
    W* raw = window.get();
    AddWindow(std::unique_ptr<Window>(std::move(window)));
    return raw;
  }
  void Close(Window* window);
  bool IsOpen(const Window* window) const;
  void BringToFront(Window* window);
  // Front-most window that is not hidden, or null.
  Window* Active() const;
  const std::vector<Window*> Windows() const;

  void SetModal(Window* window) { modal_ = window; }
  Window* Modal() const { return modal_; }

  // Waits for the next event and returns it, its code as the active
  // window's handling and callback left it; a help request carries the
  // active window's help topic. Throws SessionEnded. When every
  // open window is hidden (minimised), a key or click first brings the
  // front-most one back; a key then goes on to it.
  Event WaitEvent();
  // Raw input for message windows and small loops of the toolkit itself:
  // the next key or mouse press, after a redraw. Throws SessionEnded.
  InputEvent ReadInput();
  // Gives an input read by ReadInput back, to be read again first: a
  // message window that a typed key closes passes that key on to the form
  // behind it.
  void PutBackInput(const InputEvent& event) { put_back_.push_back(event); }
  // Queues an event code for the active window, delivered by the next wait
  // before any input is read.
  void PostEvent(EventCode code);

  // Timers, on the back-end's clock (ticks of 55 ms; a delay is rounded up
  // to whole ticks). A timer's action runs once, from inside the input wait
  // (ReadInput, and so WaitEvent and every message window's wait), between
  // two inputs: never in the middle of the program's handling of one. The
  // screen is shown again after it. kOnce fires `delay_ms` after it was
  // started; kIdle fires after `delay_ms` without a key or mouse press (each
  // press starts its delay again). An action may start and cancel timers,
  // itself included. Cancelling a timer that has fired or was cancelled
  // does nothing.
  enum class TimerKind { kOnce, kIdle };
  using TimerId = int;
  TimerId StartTimer(uint32_t delay_ms, std::function<void()> action,
                     TimerKind kind = TimerKind::kOnce);
  void CancelTimer(TimerId id);
  bool TimerPending(TimerId id) const;

  // A refused key: the back-end beeps or flashes once.
  void Beep() { backend_.Beep(); }
  // A one-line note on the status row, over the status line, until the
  // next key or mouse press.
  void ShowNote(std::string text) { note_ = std::move(text); }
  const std::string& note() const { return note_; }
  // Between the start and the end of a pasted text.
  bool pasting() const { return pasting_; }

  // A text field that was full refused what was typed or pasted into it
  // (after it said so on the status row). The hook runs inside the key's
  // handling, so a program that wants to ask the user something posts an
  // event and asks from its own loop. No hook: nothing more happens.
  void SetFieldFullHook(std::function<void(const FieldFullReport&)> hook) {
    field_full_hook_ = std::move(hook);
  }
  void ReportFieldFull(const FieldFullReport& report) {
    if (field_full_hook_) field_full_hook_(report);
  }

  // Idle hook: when no key or mouse press came for `idle_ticks` while the
  // toolkit waited for input, `hook` runs inside that wait (it may run forms
  // of its own; the hook does not fire again while it runs), then the wait
  // goes on with a fresh idle count. 0 ticks or an empty hook turn it off.
  void SetIdleHook(uint32_t idle_ticks, std::function<void()> hook);

  // Composes background and windows and shows them.
  void Refresh();
  const Screen& screen() const { return composed_; }
  uint32_t Ticks() { return backend_.Ticks(); }

 private:
  void AddWindow(std::unique_ptr<Window> window);
  void DrawStatusLine();
  void Compose();
  Event Dispatch(Window* window, Event event);
  Event HandleMouse(InputEvent input);
  // Counts the press as the first or second of a double click.
  int CountClicks(const Window* target, const InputEvent& input);
  void Notify(Window* window, EventCode code);
  struct Timer {
    TimerId id;
    uint32_t deadline;  // ticks
    uint32_t delay;     // ticks
    TimerKind kind;
    std::function<void()> action;
  };
  // Runs the actions of the timers whose deadline has come; true if any ran.
  bool RunDueTimers();
  void RestartIdleTimers();
  InputEvent ReadAnyInput();
  // Shows the front-most hidden window again when no window is in view;
  // whether one came back.
  bool BringBackHidden();
  // The paste markers and the keys of a paste; kEvNone when the paste used
  // the key up or dropped it.
  std::optional<EventCode> HandlePasteKey(Window* active, const InputEvent& event);
  void ArmIdleTimer();
  void RunIdleHook();

  Backend& backend_;
  Screen background_;
  Screen composed_;
  std::unique_ptr<StatusLine> status_line_;
  uint8_t status_attr_ = 0x70;
  std::vector<std::unique_ptr<Window>> windows_;  // z-order, back to front
  std::vector<std::unique_ptr<Window>> closed_;   // destroyed at the next wait
  std::deque<EventCode> posted_;
  std::deque<InputEvent> put_back_;
  Window* modal_ = nullptr;
  // The last press that may begin a double click (none after a double click).
  const Window* press_window_ = nullptr;
  int press_row_ = -1;
  uint32_t press_tick_ = 0;
  bool desktop_open_ = false;
  std::vector<Timer> timers_;
  TimerId next_timer_id_ = 1;
  bool pasting_ = false;
  std::string note_;
  std::function<void(const FieldFullReport&)> field_full_hook_;
  uint32_t idle_ticks_ = 0;
  std::function<void()> idle_hook_;
  TimerId idle_timer_ = 0;  // 0: none pending
  bool in_idle_hook_ = false;
};

}  // namespace tk
