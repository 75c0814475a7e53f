#include "ui/choice_form.h"

#include <algorithm>
#include <vector>

#include "toolkit/screen/cell_text.h"
#include "toolkit/screen/events.h"
#include "toolkit/screen/keys.h"
#include "ui/modal_form.h"

namespace ui {

int RunChoiceForm(UiContext& ui, const ChoiceForm& form,
                  std::initializer_list<std::pair<tk::EventCode, int>> answers) {
  const std::vector<std::pair<tk::EventCode, int>> table(answers);
  int answer = 0;
  FormRun run;
  run.number = form.number;
  run.name = form.name;
  run.max_rows = form.max_rows;
  run.max_cols = form.max_cols;
  run.setup = [&form](tk::Form& w) {
    if (form.detail.empty()) return;
    if (!form.detail_is_utf8) {
      w.WriteCentred(form.detail_row, form.detail);
      return;
    }
    // Centred as WriteCentred centres, by the cells the text takes.
    const int width = std::min(tk::Utf8CellWidth(form.detail), w.cols());
    w.WriteFittedUtf8(form.detail_row, w.cols() / 2 - width / 2 + 1, width, form.detail);
  };
  run.on_event = [&](const tk::Event& event, tk::Form&) {
    if (event.key == tk::kKeyEnter && !form.enter_chooses) return FormStep::kContinue;
    for (const auto& [code, value] : table) {
      if (code == event.code) {
        answer = value;
        return FormStep::kClose;
      }
    }
    return FormStep::kContinue;
  };
  RunModalForm(ui, run);
  return answer;
}

}  // namespace ui
