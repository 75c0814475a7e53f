#include "app/memory_lock_notice.h"

#include "platform/site_memory.h"
#include "ui/message_window.h"

namespace app {

std::string UnlockedMemoryText(std::optional<uint64_t> limit_bytes) {
  const std::string limit =
      limit_bytes ? std::to_string(*limit_bytes / 1024) + " KiB" : std::string("no limit");
  return "Memory not locked (ulimit -l: " + limit + "): sites may reach swap";
}

void NoticeUnlockedSiteMemory(ui::UiContext& ui, const sites::SiteState& state) {
  if (!state.data_file->sealed() || !state.site_memory.lock_failed()) return;
  const std::string text = UnlockedMemoryText(platform::MemoryLockLimit());
  ui::ShowMessage(ui, 4, static_cast<int>(text.size()) + 4, "Notice", 2, text);
}

}  // namespace app
