// The small question forms (confirmdel, importform, fileexists): a form
// without data whose answer is the first event that maps to one; every other
// event keeps the form waiting.
#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>

#include "toolkit/screen/events.h"
#include "ui/ui_context.h"

namespace ui {

struct ChoiceForm {
  int number;
  std::string_view name;
  int max_rows;  // visible size, frame included
  int max_cols;
  // False for the forms without a default answer: Enter then chooses
  // nothing, not even the button that has the focus.
  bool enter_chooses;
  // A line written centred on `detail_row` of the form, when not empty:
  // code page 437 text, or UTF-8 when detail_is_utf8 (then cut, with the
  // cut mark, where the form's width ends).
  std::string_view detail = {};
  int detail_row = 0;
  bool detail_is_utf8 = false;
};

// Runs the form until an event listed in `answers` ({event code, answer})
// arrives and returns that answer.
int RunChoiceForm(UiContext& ui, const ChoiceForm& form,
                  std::initializer_list<std::pair<tk::EventCode, int>> answers);

}  // namespace ui
