// The Notice an encrypted file gets at its open when the system would not
// lock the memory its sites are kept in (a small `ulimit -l`): the program
// goes on, and the user knows the sites may reach swap.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sites/site_state.h"
#include "ui/ui_context.h"

namespace app {

// The Notice's text for a limit of that many bytes (nullopt: none set).
std::string UnlockedMemoryText(std::optional<uint64_t> limit_bytes);

// Shows the Notice when the data file is encrypted and its site memory
// could not be locked as it opened.
void NoticeUnlockedSiteMemory(ui::UiContext& ui, const sites::SiteState& state);

}  // namespace app
