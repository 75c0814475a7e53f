#include "app/conflict_copy_offer.h"

#include <algorithm>

#include "app/passphrase_form.h"
#include "app/status_items.h"
#include "platform/cp437.h"
#include "platform/text_files.h"
#include "sites/backup.h"
#include "sites/merge/conflict_copies.h"
#include "sites/merge/merge_file.h"
#include "sites/site_table.h"
#include "toolkit/screen/keys.h"
#include "ui/message_window.h"

namespace app {

namespace {

constexpr int kQuestionCols = 60;

// The bare name of a path, as the program shows file names.
std::string Shown(const std::string& path) {
  const size_t slash = path.rfind('/');
  std::string shown =
      platform::FileNameForDisplay(slash == std::string::npos ? path : path.substr(slash + 1));
  if (shown.size() > kQuestionCols - 2) shown = shown.substr(0, kQuestionCols - 5) + "...";
  return shown;
}

// "Y" merges; "N" and Esc pass the copy over. A OneDrive copy's name
// says which computer made it, and the question says so too.
bool AskToMerge(ui::UiContext& ui, const sites::ConflictCopy& copy) {
  const int rows = copy.machine.empty() ? 5 : 6;
  ui::MessageWindow window(ui, rows, kQuestionCols, "Conflict Copy");
  window.WriteCentred(
      2, std::string(sites::SyncToolName(copy.tool)) + " left a copy of the data file:");
  window.WriteCentred(3, Shown(copy.name));
  // Letters, digits and hyphens alone (conflict_copies.h), cut to fit.
  if (!copy.machine.empty()) window.WriteCentred(4, "made on " + copy.machine.substr(0, 48));
  window.WriteCentred(rows - 1, "Merge it into the data file? (Y/N)");
  window.Show();
  for (;;) {
    const tk::InputEvent input = ui.tk.ReadInput();
    if (input.type == tk::InputEvent::Type::kQuit) return false;
    if (input.type != tk::InputEvent::Type::kKey) continue;
    if (input.key == 'y' || input.key == 'Y') return true;
    if (input.key == 'n' || input.key == 'N' || input.key == tk::kKeyEsc) return false;
  }
}

void MergeCopy(Program& program, const sites::ConflictCopy& copy) {
  sites::SiteState& s = program.sites;
  sites::MergeOptions options;
  options.policy = program.seal_policy;
  options.ask = [&program](const std::string& prompt, platform::Passphrase* passphrase) {
    return AskPassphraseInForm(program.ui, prompt, passphrase);
  };
  options.now = sites::NowForSites();
  sites::MergeOutcome outcome;
  platform::Status merged;
  {
    ui::MessageWindow wait(program.ui, 3, 40, "Conflict Copy");
    wait.WriteCentred(2, "Merging...");
    wait.Show();
    merged = sites::MergeIntoDataFile(s, copy.name, options, &outcome);
  }
  ShowSiteCountItem(program.toolkit, program.sites);
  if (!merged.ok()) {
    ui::ShowFailure(program.ui, "The conflict copy could not be merged:", merged.message());
    return;
  }
  std::string text = outcome.nothing_to_do
                         ? "The data file holds every site of the copy already."
                         : "Merged: " + sites::SummaryCounts(outcome.summary) + ".";
  if (outcome.summary.kept_twice > 0) text += " The sites kept twice are marked.";
  if (outcome.layout_changed) text += " The data file is in the long-field layout now.";
  if (!outcome.kept_copy.empty()) {
    text += " The table as it was is kept in " + Shown(outcome.kept_copy) + ".";
  }
  const std::string moved_to = sites::RecoveryCopyName(copy.name);
  if (platform::Status moved = platform::RenameFile(copy.name, moved_to); moved.ok()) {
    text += " The copy is now " + Shown(moved_to) + ".";
  } else {
    text += " The copy could not be moved away: " + moved.message();
  }
  ui::ShowWrappedNotice(program.ui, text);
}

}  // namespace

void OfferConflictCopies(Program& program) {
  program.copies_looked_for_at = program.sites.take_ups;
  std::vector<sites::ConflictCopy> copies;
  // A folder that cannot be listed has no copies to offer; the data file
  // itself is open, so there is nothing else to tell.
  if (!sites::FindConflictCopies(program.sites.data_file_name, &copies).ok()) return;
  // The Backups copy may well be named as OneDrive names its copies
  // ("SITES-BAK.DAT"); it is the program's own, not the other machine's.
  const std::string backup =
      sites::BackupFileName(program.sites.settings_files, program.sites.data_file_name);
  for (const sites::ConflictCopy& copy : copies) {
    std::vector<std::string>& declined = program.copies_declined;
    if (std::find(declined.begin(), declined.end(), copy.name) != declined.end()) continue;
    if (!backup.empty() && platform::SameFile(copy.name, backup)) continue;
    if (!program.sites.data_file->is_open()) return;
    if (!AskToMerge(program.ui, copy)) {
      declined.push_back(copy.name);
      continue;
    }
    MergeCopy(program, copy);
  }
}

void OfferConflictCopiesAfterTakeUp(Program& program) {
  if (program.sites.take_ups != program.copies_looked_for_at) OfferConflictCopies(program);
}

}  // namespace app
