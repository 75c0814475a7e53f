#include "sites/choice_form.h"

#include <vector>

#include "toolkit/keys.h"
#include "ui/modal_form.h"

namespace sites {

int RunChoiceForm(ui::UiContext& ui, const ChoiceForm& form,
                  std::initializer_list<std::pair<int, int>> answers) {
  const std::vector<std::pair<int, int>> table(answers);
  int answer = 0;
  ui::FormRun run;
  run.number = form.number;
  run.name = form.name;
  run.max_rows = form.max_rows;
  run.max_cols = form.max_cols;
  // The toolkit's last key is the key behind the event; a mouse click leaves
  // it alone, so it is cleared before the form starts and after each event,
  // and a click is never taken for Enter.
  run.setup = [&ui, &form](tk::Form& w) {
    ui.tk.set_last_key(tk::kKeyNone);
    if (!form.detail.empty()) w.WriteCentred(form.detail_row, form.detail);
  };
  run.on_event = [&](int code, tk::Form&) {
    const bool by_enter = ui.tk.last_key() == tk::kKeyEnter;
    ui.tk.set_last_key(tk::kKeyNone);
    if (by_enter && !form.enter_chooses) return ui::FormStep::kContinue;
    for (const auto& [event, value] : table) {
      if (event == code) {
        answer = value;
        return ui::FormStep::kClose;
      }
    }
    return ui::FormStep::kContinue;
  };
  ui::RunModalForm(ui, run);
  return answer;
}

}  // namespace sites
