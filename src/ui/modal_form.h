// The frame every form of the program runs in: remember the active window,
// load the form by number (a load failure ends the program), bind its data
// buffer, show it centred within a visible size, run its events until the
// handler closes it (F1 opens the help viewer on the topic of the focused control or the form),
// close it and bring the remembered window back to the front. The form is
// the modal window while it runs: the windows behind it take no clicks.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "toolkit/controls/form.h"
#include "toolkit/resource/resource.h"
#include "toolkit/screen/events.h"
#include "ui/ui_context.h"

namespace ui {

enum class FormStep { kContinue, kClose };

struct FormRun {
  int number = 0;
  std::string_view name;
  std::span<uint8_t> data;  // the form's data buffer, kept by the caller
  int max_rows = 25;        // visible size, frame included
  int max_cols = 80;
  // Called on the form's description before the form is built (to leave
  // out controls that have nothing to offer).
  std::function<void(tk::FormSpec&)> adjust;
  // Called once the form is built and before it is shown (bind lists, focus).
  std::function<void(tk::Form&)> setup;
  // Called for every event but the help request; the form is still on the
  // screen while it runs.
  std::function<FormStep(const tk::Event& event, tk::Form& form)> on_event;
};

void RunModalForm(UiContext& ui, const FormRun& run);

// A form answered with OK or Cancel (a text to type and two buttons): Enter
// or `ok` accepts it, Esc or `cancel` cancels it, every other event keeps
// it waiting. `on_accept` runs as it is accepted, the form still on the
// screen. Returns whether it was accepted; run.on_event is its own.
bool RunOkCancelForm(UiContext& ui, FormRun run, tk::EventCode ok, tk::EventCode cancel,
                     const std::function<void()>& on_accept = {});

}  // namespace ui
