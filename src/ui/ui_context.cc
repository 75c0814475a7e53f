#include "ui/ui_context.h"

namespace ui {

void ShowHelp(UiContext& ui, int topic) {
  tk::RunHelpViewer(ui.tk, ui.help_file_name, topic, ui.help_settings);
}

void ShowContextHelp(UiContext& ui, const tk::Event& request) { ShowHelp(ui, request.help_topic); }

}  // namespace ui
