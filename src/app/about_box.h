// The About box shown once at start-up; Enter or Esc dismisses it.
#pragma once

#include "ui/ui_context.h"

namespace app {

void ShowAbout(ui::UiContext& ui);

}  // namespace app
