// What every screen of the program needs of the toolkit: the toolkit itself,
// the resource and help file names, and the settings records handed to the
// help viewer, the window menu and the file dialog.
#pragma once

#include <string>

#include "toolkit/dialogs/file_dialog.h"
#include "toolkit/dialogs/help_viewer.h"
#include "toolkit/dialogs/window_menu.h"
#include "toolkit/screen/events.h"
#include "toolkit/toolkit.h"
#include "ui/clipboard.h"

namespace ui {

struct UiContext {
  explicit UiContext(tk::Toolkit& toolkit) : tk(toolkit), clipboard(toolkit) {}

  tk::Toolkit& tk;
  Clipboard clipboard;
  std::string resource_file_name;
  std::string help_file_name;
  tk::HelpWindowSettings help_settings;
  tk::MenuColours popup_colours;
  tk::FileDialogSettings file_dialog_settings;
};

// Opens the help viewer on a topic of the help file.
void ShowHelp(UiContext& ui, int topic);
// Opens the help viewer on the topic a help request (F1) carries.
void ShowContextHelp(UiContext& ui, const tk::Event& request);

}  // namespace ui
