#include "ui/modal_form.h"

#include <algorithm>
#include <memory>

#include "toolkit/events.h"
#include "ui/resources.h"

namespace ui {

void RunModalForm(UiContext& ui, const FormRun& run) {
  tk::Window* remembered = ui.tk.Active();
  tk::FormSpec spec = LoadFormSpec(ui, run.number, run.name);
  spec.rows = std::min(spec.rows, run.max_rows);
  spec.cols = std::min(spec.cols, run.max_cols);
  tk::Form* form = ui.tk.Open(std::make_unique<tk::Form>(spec));
  form->BindData(run.data);
  if (run.setup) run.setup(*form);
  form->Centre();
  form->Redraw();
  try {
    for (;;) {
      const int code = ui.tk.WaitEvent();
      if (code == tk::kEvHelp) {
        ShowContextHelp(ui);
        continue;
      }
      if (run.on_event && run.on_event(code, *form) == FormStep::kClose) break;
    }
  } catch (...) {
    ui.tk.Close(form);
    throw;
  }
  ui.tk.Close(form);
  if (remembered && ui.tk.IsOpen(remembered)) ui.tk.BringToFront(remembered);
}

}  // namespace ui
