#include "app/merge_command.h"

#include <cerrno>
#include <memory>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/passphrase_input.h"
#include "platform/sealed_file.h"
#include "platform/text_files.h"
#include "sites/data_file.h"
#include "sites/merge/merge_file.h"
#include "sites/site_state.h"
#include "sites/site_table.h"

namespace app {

namespace {

using platform::ErrorKind;
using platform::Status;

constexpr int kPromptTries = 3;

Status AskPassphrase(const MergeCommandIo& io, const std::string& prompt,
                     platform::Passphrase* passphrase) {
  platform::SecureBytes line;
  Status read = io.passphrase_fd ? platform::ReadPassphraseLine(*io.passphrase_fd, &line)
                                 : platform::PromptPassphrase(prompt + ": ", &line);
  if (!read.ok()) return read;
  return platform::PassphraseFromLine(line, passphrase);
}

// Opens the data file as the program does, an encrypted one with its
// passphrase (kept in *passphrase, to try on the other file).
Status OpenDataFile(sites::SiteState& state, const MergeCommandIo& io,
                    platform::Passphrase* passphrase) {
  // The open would otherwise make an empty file of a mistyped name.
  if (!platform::IsRegularFile(state.data_file_name)) {
    return Status::Failure(
        ErrorKind::kRefused, ENOENT,
        platform::FileNameForDisplay(state.data_file_name) + ": no such data file");
  }
  if (!sites::DataFileIsSealed(state.data_file_name)) return sites::ReopenDataFile(state);
  auto file = std::make_unique<platform::SealedFile>(io.policy);
  if (Status s = file->Open(state.data_file_name); !s.ok()) return s;
  const int tries = io.passphrase_fd ? 1 : kPromptTries;
  Status opened;
  for (int i = 0; i < tries; ++i) {
    if (Status s = AskPassphrase(io, "Passphrase", passphrase); !s.ok()) return s;
    opened = file->Unseal(*passphrase);
    if (opened.kind() != ErrorKind::kWrongPassphrase) break;
  }
  if (!opened.ok()) return opened;
  return sites::OpenSealedDataFile(state, std::move(file));
}

void Report(const MergeCommand& command, const sites::MergeOutcome& outcome, std::ostream& out) {
  // File names and messages are program text (CP437); site names are UTF-8.
  const std::string other = platform::Cp437ToUtf8(platform::FileNameForDisplay(command.other));
  const std::string data = platform::Cp437ToUtf8(platform::FileNameForDisplay(command.data_file));
  if (outcome.nothing_to_do) {
    out << "linkvlt: " << data << " holds every site of " << other << " already; nothing written\n";
    return;
  }
  out << "linkvlt: " << (command.dry_run ? "merging " : "merged ") << other << " into " << data
      << (command.dry_run ? " would give: " : ": ") << sites::SummaryCounts(outcome.summary);
  if (command.dry_run) out << " (nothing written)";
  out << "\n";
  // The notes in one write: a merge may note thousands of sites.
  constexpr std::string_view kNoteStart = "linkvlt:   ";
  size_t size = 0;
  for (const std::string& note : outcome.summary.notes) size += kNoteStart.size() + note.size() + 1;
  std::string notes;
  notes.reserve(size);
  for (const std::string& note : outcome.summary.notes) {
    notes.append(kNoteStart).append(note).push_back('\n');
  }
  out.write(notes.data(), static_cast<std::streamsize>(notes.size()));
  if (outcome.layout_changed) {
    out << "linkvlt: " << data << (command.dry_run ? " would be" : " is")
        << " in the long-field layout now\n";
  }
  if (!outcome.kept_copy.empty()) {
    out << "linkvlt: the table as it was is kept in "
        << platform::Cp437ToUtf8(platform::FileNameForDisplay(outcome.kept_copy)) << "\n";
  }
}

}  // namespace

int RunMergeCommand(const MergeCommand& command, const MergeCommandIo& io) {
  const bool driver = !command.base.empty();
  const int failed = driver ? 2 : 1;
  sites::SiteState state;
  state.data_file_name = command.data_file;
  state.settings_files = io.settings_files;
  platform::Passphrase passphrase;
  sites::MergeOutcome outcome;
  Status status = OpenDataFile(state, io, &passphrase);
  if (status.ok()) {
    sites::MergeOptions options;
    options.dry_run = command.dry_run;
    // git keeps every version of its files; a copy beside its temporary
    // file would only be litter in the work tree.
    options.keep_copy = !driver;
    options.base = command.base;
    options.policy = io.policy;
    if (state.data_file->sealed()) options.known = &passphrase;
    options.ask = [&io](const std::string& prompt, platform::Passphrase* asked) {
      return AskPassphrase(io, prompt, asked);
    };
    options.tries = io.passphrase_fd ? 1 : kPromptTries;
    options.now = sites::NowForSites();
    status = sites::MergeIntoDataFile(state, command.other, options, &outcome);
  }
  sites::CloseDataFile(state);
  if (!status.ok()) {
    if (io.errors) *io.errors << "linkvlt: " << platform::Cp437ToUtf8(status.message()) << "\n";
    return failed;
  }
  if (io.output) Report(command, outcome, *io.output);
  if (driver && outcome.summary.kept_twice > 0) return 1;
  return 0;
}

}  // namespace app
