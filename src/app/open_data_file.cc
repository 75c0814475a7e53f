#include "app/open_data_file.h"

#include <memory>

#include "app/idle_lock.h"
#include "app/memory_lock_notice.h"
#include "app/passphrase_form.h"
#include "app/status_items.h"
#include "platform/cp437.h"
#include "platform/sealed_file.h"
#include "platform/text_files.h"
#include "sites/data_file.h"
#include "sites/data_file_warnings.h"
#include "toolkit/dialogs/file_dialog.h"
#include "ui/message_window.h"

namespace app {

namespace {

void ShowOpenedFile(Program& program) {
  ShowSiteCountItem(program.toolkit, program.sites);
  ShowDataFileItem(program.toolkit, program.sites);
  program.sites.marks.Clear();
  ArmIdleLock(program);
  ShowDataFileWarnings(program.ui, program.sites);
}

// An encrypted file is opened and its passphrase asked before the current
// file is let go: Esc, or three wrong tries, keep the current file open.
// Returns false when the program must end (as after a failed open).
bool OpenOtherSealedFile(Program& program, const std::string& name) {
  sites::SiteState& s = program.sites;
  if (s.data_file->sealed() && s.data_file->is_open() &&
      platform::SameFile(name, s.data_file_name)) {
    // The open file itself: as a plain one is, it is recounted, no more.
    ShowOpenedFile(program);
    return true;
  }
  auto file = std::make_unique<platform::SealedFile>(program.seal_policy);
  platform::Status opened = file->Open(name);
  if (opened.kind() == platform::ErrorKind::kInUse && platform::SameFile(name, s.data_file_name)) {
    // The plain store holds the lock on this same file (it was encrypted
    // under the program): let go of it first.
    sites::CloseDataFile(s);
    opened = file->Open(name);
  }
  if (!opened.ok()) {
    sites::CloseDataFile(s);
    s.record_count = 0;
    ui::ShowError(program.ui, "Error in opening file " + name);
    return false;
  }
  const UnsealResult unsealed =
      UnsealWithForm(program.ui, *file, "Passphrase for " + FileNamePart(name));
  if (unsealed.outcome != UnsealOutcome::kOpened) return s.data_file->is_open();
  sites::CloseDataFile(s);
  s.data_file_name = name;
  if (!sites::OpenSealedDataFile(s, std::move(file)).ok()) {
    s.record_count = 0;
    ui::ShowError(program.ui, "Error in opening file " + name);
    return false;
  }
  ShowOpenedFile(program);
  NoticeUnlockedSiteMemory(program.ui, program.sites);
  return true;
}

}  // namespace

void ShowDataFileWarnings(ui::UiContext& ui, const sites::SiteState& state) {
  for (const std::string& warning : sites::DataFileWarnings(state)) {
    ui::ShowWrappedNotice(ui, warning);
  }
}

bool OpenOtherDataFile(Program& program) {
  const std::string name = tk::RunFileOpenDialog(program.toolkit, "Open New Data File", "*.DAT",
                                                 program.ui.file_dialog_settings);
  if (name.empty()) return true;
  if (sites::DataFileIsSealed(name)) return OpenOtherSealedFile(program, name);
  sites::SiteState& s = program.sites;
  sites::CloseDataFile(s);
  s.data_file_name = name;
  const platform::Status opened = sites::ReopenDataFile(s);
  if (!opened.ok()) {
    s.record_count = 0;
    ui::ShowError(program.ui, "Error in opening file " + platform::FileNameForDisplay(name));
    return false;
  }
  ShowOpenedFile(program);
  return true;
}

}  // namespace app
