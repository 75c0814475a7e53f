// The question a DOS data file's entry form asks when a field is too short
// for what the user typed or pasted: whether to turn the file into the
// long-field layout, which keeps every field whole.
#pragma once

#include <string_view>

#include "ui/ui_context.h"

namespace view {

// "Turn NAME into the long-field layout, which keeps fields whole?" in a
// window of its own. The question comes up while the user may still be
// typing, so a typed key never answers yes and is not lost: Alt+Y says yes,
// Alt+N and Esc say no, and any other key or press says no and goes on to
// the form behind. `shown_name` is the data file's name for display
// (platform::FileNameForDisplay).
bool OfferLongLayout(ui::UiContext& ui, std::string_view shown_name);

}  // namespace view
