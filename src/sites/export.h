// Export to a text file of six lines per site: the marked sites when any is
// marked, else all. An existing file is replaced, appended to (before a
// final Ctrl-Z) or left alone, as the overwrite prompt `fileexists` is
// answered. The file goes through the program's output path
// (platform/output_file.h): the old file stays whole until the export is
// complete, the result is mode 0600 (it holds passwords), and the open data
// file is never written. A failure is shown in the "Error" window.
#pragma once

#include <string>

#include "sites/site_state.h"
#include "ui/ui_context.h"

namespace sites {

inline constexpr int kOverwriteCancel = 1;
inline constexpr int kOverwriteReplace = 2;
inline constexpr int kOverwriteAppend = 3;

int RunOverwritePrompt(ui::UiContext& ui);
void ExportTextFile(ui::UiContext& ui, SiteState& state, const std::string& name);

}  // namespace sites
