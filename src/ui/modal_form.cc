#include "ui/modal_form.h"

#include <algorithm>
#include <memory>

#include "toolkit/scoped_window.h"
#include "toolkit/screen/events.h"
#include "ui/resources.h"

namespace ui {

void RunModalForm(UiContext& ui, const FormRun& run) {
  tk::FormSpec spec = LoadFormSpec(ui, run.number, run.name);
  spec.rows = std::min(spec.rows, run.max_rows);
  spec.cols = std::min(spec.cols, run.max_cols);
  if (run.adjust) run.adjust(spec);
  tk::Form* form = ui.tk.Open(std::make_unique<tk::Form>(spec));
  // Modal while it runs: a click on a window behind it (the site list, say)
  // would otherwise bring that window forward inside this wait, and its
  // commands would open forms within this one.
  tk::ScopedWindow scoped(ui.tk, form, tk::ScopedWindow::Modality::kModal);
  form->BindData(run.data);
  if (run.setup) run.setup(*form);
  form->Centre();
  form->Redraw();
  for (;;) {
    const tk::Event event = ui.tk.WaitEvent();
    if (event.code == tk::kEvHelp) {
      ShowContextHelp(ui, event);
      continue;
    }
    if (run.on_event && run.on_event(event, *form) == FormStep::kClose) break;
  }
}

bool RunOkCancelForm(UiContext& ui, FormRun run, tk::EventCode ok, tk::EventCode cancel,
                     const std::function<void()>& on_accept) {
  bool accepted = false;
  run.on_event = [&](const tk::Event& event, tk::Form&) {
    if (event.code == tk::kEvAccept || event.code == ok) {
      accepted = true;
      if (on_accept) on_accept();
      return FormStep::kClose;
    }
    if (event.code == tk::kEvCancel || event.code == cancel) return FormStep::kClose;
    return FormStep::kContinue;
  };
  RunModalForm(ui, run);
  return accepted;
}

}  // namespace ui
