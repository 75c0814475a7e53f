#include "app/idle_lock.h"

#include <memory>

#include "app/passphrase_form.h"
#include "app/status_items.h"
#include "platform/secure_memory.h"
#include "settings/number_text.h"
#include "settings/settings_file.h"
#include "sites/data_file.h"
#include "toolkit/scoped_window.h"
#include "toolkit/toolkit.h"

namespace app {

namespace {

// The back-ends' clock runs at 18.2 ticks a second.
constexpr uint32_t kTicksPerMinute = 1092;
constexpr int kMaxLockMinutes = 24 * 60;

}  // namespace

int LockAfterMinutes(const settings::SettingsFiles& files) {
  const std::string text = settings::ReadSetting(files, "General", "LockAfter");
  const std::optional<int16_t> minutes = settings::ReadInt16(text);
  if (!minutes || *minutes < 0) return kDefaultLockMinutes;
  return std::min<int>(*minutes, kMaxLockMinutes);
}

void ArmIdleLock(Program& program) {
  const bool sealed = program.sites.data_file->sealed();
  const int minutes = sealed ? LockAfterMinutes(program.sites.settings_files) : 0;
  if (minutes == 0) {
    program.toolkit.SetIdleHook(0, {});
    return;
  }
  program.toolkit.SetIdleHook(static_cast<uint32_t>(minutes) * kTicksPerMinute,
                              [&program] { LockNow(program); });
}

void LockNow(Program& program) {
  auto* file = dynamic_cast<platform::SealedFile*>(program.sites.data_file.get());
  if (file == nullptr || !file->unsealed()) return;
  // A password copied from the table goes with the table.
  program.ui.clipboard.ClearNow();
  file->Forget();
  // Every copy of the sites goes with the key: the state's lines and record
  // buffer, the filter's fold, the clipboard text the program holds, and
  // the stack of calls that have returned. The arena of the site memory
  // wiped each block as it came back.
  sites::ForgetSiteText(program.sites);
  program.site_list.filtered.filter.ReleaseFold();
  program.site_list.filtered.loaded = false;
  program.ui.clipboard.ClearNow();
  platform::WipeStackBelow();
  // The whole screen goes under a blank cover, so that nothing of the sites
  // stays in view while nobody is there.
  tk::WindowStyle style;
  style.frame = 0;
  style.text_attr = 0x07;
  auto cover = std::make_unique<tk::Window>(tk::kScreenRows, tk::kScreenCols, "", style);
  cover->MoveTo(0, 0);
  cover->Clear();
  cover->WriteCentred(1, "Linkvault", 0x70);
  tk::Window* remembered = program.toolkit.Active();
  tk::ScopedWindow covered(program.toolkit, program.toolkit.Open(std::move(cover)),
                           tk::ScopedWindow::Modality::kModal);
  const UnsealResult result =
      UnsealWithForm(program, *file, "Locked: " + FileNamePart(program.sites.data_file_name));
  if (result.outcome != UnsealOutcome::kOpened) throw LockAbandoned{};
  // A long-field table lives beside the file's records; it comes back with them.
  if (!sites::ReadLongTableAgain(program.sites).ok()) throw LockAbandoned{};
  covered.Close();
  if (remembered && program.toolkit.IsOpen(remembered)) program.toolkit.BringToFront(remembered);
}

}  // namespace app
