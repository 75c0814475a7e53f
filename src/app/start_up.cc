#include "app/start_up.h"

#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <memory>
#include <optional>

#include "app/about_box.h"
#include "app/cli_script.h"
#include "app/command_line.h"
#include "app/command_loop.h"
#include "app/conflict_copy_offer.h"
#include "app/deferred_backend.h"
#include "app/file_commands.h"
#include "app/generate_command.h"
#include "app/idle_lock.h"
#include "app/layout_commands.h"
#include "app/main_menu.h"
#include "app/memory_lock_notice.h"
#include "app/merge_command.h"
#include "app/open_data_file.h"
#include "app/passphrase_form.h"
#include "app/program.h"
#include "app/shut_down.h"
#include "app/status_items.h"
#include "platform/cp437.h"
#include "platform/passphrase_input.h"
#include "platform/program_path.h"
#include "platform/sealed_file.h"
#include "platform/signals.h"
#include "platform/status.h"
#include "settings/file_name_setting.h"
#include "settings/settings_file.h"
#include "sites/data_file.h"
#include "toolkit/toolkit.h"
#include "ui/load_error.h"
#include "ui/message_window.h"

namespace app {

namespace {

void SetUpSettingsRecords(ui::UiContext& ui) {
  ui.help_settings = tk::HelpWindowSettings{};
  ui.popup_colours = tk::MenuColours{};
  ui.file_dialog_settings = tk::FileDialogSettings{};
}

// The settings files this start reads, the user's first.
settings::SettingsFiles SettingsFilesFor(const StartOptions& options) {
  return {options.user_settings_file, platform::ReplaceAll(options.program_path, ".EXE", ".INI"),
          options.system_settings_file};
}

// After a start-up failure: nothing may be left behind that the user did not
// have before, so an empty data file made by this start goes again.
void DropEmptyDataFile(sites::SiteState& s) {
  if (s.record_count == 0) {
    sites::CloseAndRemoveDataFile(s);
  } else {
    sites::CloseDataFile(s);
  }
}

}  // namespace

std::string DataFileName(const std::string& command_line, const std::string& when_none) {
  const size_t first = command_line.find_first_not_of(' ');
  if (first == std::string::npos) return when_none;
  const size_t last = command_line.find_last_not_of(' ');
  return command_line.substr(first, last - first + 1);
}

namespace {

// Step 3 for an encrypted file: open and lock it and check its header now,
// so that a refused file ends the program before the screen is taken. With
// a passphrase descriptor the table opens here too; otherwise the
// passphrase form asks once the desktop is up.
platform::Status OpenSealedAtStart(sites::SiteState& s, const platform::SealPolicy& policy,
                                   const std::optional<int>& passphrase_fd,
                                   std::unique_ptr<platform::SealedFile>* pending) {
  auto file = std::make_unique<platform::SealedFile>(policy);
  if (platform::Status opened = file->Open(s.data_file_name); !opened.ok()) return opened;
  if (!passphrase_fd) {
    *pending = std::move(file);
    return {};
  }
  platform::SecureBytes line;
  if (platform::Status read = platform::ReadPassphraseLine(*passphrase_fd, &line); !read.ok()) {
    return read;
  }
  platform::Passphrase passphrase;
  if (platform::Status made = platform::PassphraseFromLine(line, &passphrase); !made.ok()) {
    return made;
  }
  if (platform::Status unsealed = file->Unseal(passphrase); !unsealed.ok()) return unsealed;
  return sites::OpenSealedDataFile(s, std::move(file));
}

void SetUpTables(sites::SiteState& s) { s.marks.Resize(s.record_count); }

// A settings file that is there but cannot be read would otherwise pass
// for one without those settings, a Backups key among them.
void ShowUnreadableSettingsFiles(ui::UiContext& ui, const settings::SettingsFiles& files) {
  for (const settings::UnreadableSettingsFile& file : settings::UnreadableSettingsFiles(files)) {
    ui::ShowWrappedNotice(ui, "The settings file " + platform::FileNameForDisplay(file.name) +
                                  " cannot be read (" + file.reason +
                                  "); its settings are not used.");
  }
}

int RunProgram(const CommandLine& line, const StartOptions& options, std::ostream& errors) {
  DeferredBackend backend(options.make_backend);
  Program program(backend);
  program.seal_policy = options.seal_policy;
  sites::SiteState& s = program.sites;

  // Steps before the desktop opens: a failure ends the program with a report.
  s.settings_files = SettingsFilesFor(options);
  // The one place the data file's name is chosen: the command line, else
  // the DataFile setting, else LINKVLT.DAT.
  s.data_file_name = DataFileName(line.file_text, settings::DefaultDataFileName(s.settings_files));
  program.program_path = options.program_path;
  std::unique_ptr<platform::SealedFile> pending;
  const platform::Status opened =
      sites::DataFileIsSealed(s.data_file_name)
          ? OpenSealedAtStart(s, program.seal_policy, line.passphrase_fd, &pending)
          : sites::ReopenDataFile(s);
  if (!opened.ok()) {
    // The terminal has not been taken yet: the name goes out in its own
    // bytes, once, and the reason after it.
    std::string reason = opened.message();
    const std::string shown = platform::FileNameForDisplay(s.data_file_name) + ": ";
    if (reason.starts_with(shown)) reason.erase(0, shown.size());
    errors << "linkvlt: cannot open data file " << s.data_file_name << ": "
           << platform::Cp437ToUtf8(reason) << "\n";
    return 1;
  }
  SetUpTables(s);
  s.show_site_count = [&program] { ShowSiteCountItem(program.toolkit, program.sites); };
  s.show_notice = [&program](const std::string& text) { ui::ShowWrappedNotice(program.ui, text); };

  // From here on failures are the program's own business, except the ends
  // it reports itself.
  SetUpSettingsRecords(program.ui);
  program.ui.resource_file_name = options.dev_build ? "LINKVLT.RES" : options.program_path;
  program.ui.help_file_name = options.dev_build
                                  ? "LINKVLT.HLP"
                                  : platform::ReplaceAll(options.program_path, ".EXE", ".HLP");
  if (const platform::Status started = backend.Start(); !started.ok()) {
    DropEmptyDataFile(s);
    errors << "linkvlt: " << started.message() << "\n";
    return 2;
  }
  int status = 0;
  try {
    program.toolkit.OpenDesktop(tk::DesktopSettings{});
    StatusLineInit(program.ui);
    MainMenuInit(program.ui);
    if (pending) {
      const UnsealResult unsealed =
          UnsealWithForm(program.ui, *pending, "Passphrase for " + FileNamePart(s.data_file_name));
      if (unsealed.outcome != UnsealOutcome::kOpened) {
        // Nothing was opened, so nothing is closed or deleted.
        pending.reset();
        backend.Restore();
        if (unsealed.outcome == UnsealOutcome::kWrong) {
          errors << "linkvlt: " << platform::Cp437ToUtf8(s.data_file_name)
                 << ": wrong passphrase\n";
        } else if (unsealed.outcome == UnsealOutcome::kFailed) {
          errors << "linkvlt: " << platform::Cp437ToUtf8(unsealed.status.message()) << "\n";
        }
        return 1;
      }
      if (const platform::Status recounted = sites::OpenSealedDataFile(s, std::move(pending));
          !recounted.ok()) {
        backend.Restore();
        errors << "linkvlt: " << platform::Cp437ToUtf8(recounted.message()) << "\n";
        return 1;
      }
      SetUpTables(s);
    }
    ArmIdleLock(program);
    NoticeUnlockedSiteMemory(program.ui, s);
    ShowAbout(program.ui);
    ShowDataFileItem(program.toolkit, s);
    ShowSiteCountItem(program.toolkit, s);
    ShowUnreadableSettingsFiles(program.ui, s.settings_files);
    ShowDataFileWarnings(program.ui, s);
    OfferConflictCopies(program);
    CommandLoop(program);
  } catch (const ExitRequested&) {
  } catch (const tk::SessionEnded&) {
  } catch (const LockAbandoned&) {
    status = 1;
  } catch (const ui::LoadError& error) {
    // The line stays on the cleared screen for the user, and goes to the
    // error stream too, since the terminal's own screen comes back.
    program.ui.clipboard.ClearNow();
    program.toolkit.ShowBareText(error.Line());
    backend.Restore();
    errors << error.Line() << "\n";
    if (!error.detail.empty()) errors << error.detail << "\n";
    return 1;
  }
  ShutDown(program);
  // A stop asked for by a signal ends in order like Exit, but says so in
  // the shell's way (128 + the signal), so that a script can tell the two.
  if (const int stop = platform::TerminationSignal(); stop != 0) return 128 + stop;
  return status;
}

// --help's and --version's text; a script that sent it to a full disk or
// a closed pipe learns that it has nothing.
int WriteOutput(std::ostream& output, std::ostream& errors, const std::string& text) {
  errno = 0;
  output << text << std::flush;
  if (output) return 0;
  const int code = errno;
  errors << "linkvlt: cannot write to standard output";
  if (code != 0) errors << ": " << platform::Cp437ToUtf8(platform::ErrnoText(code));
  errors << "\n";
  return 1;
}

// What the file commands and the commands for scripts both take: the
// passphrase's descriptor, the key settings, the settings files and the
// streams.
template <typename Io>
void FillCommandIo(const CommandLine& line, const StartOptions& options, std::ostream& output,
                   std::ostream& errors, Io& io) {
  io.passphrase_fd = line.passphrase_fd;
  io.policy = options.seal_policy;
  io.settings_files = SettingsFilesFor(options);
  io.output = &output;
  io.errors = &errors;
}

}  // namespace

int StartUp(const StartOptions& options) {
  std::ostream& errors = options.errors ? *options.errors : std::cerr;
  std::ostream& output = options.output ? *options.output : std::cout;
  const CommandLine line = ParseCommandLine(options.arguments);
  // Before any file is opened, so that the data file cannot be the
  // descriptor the passphrase is read from.
  const bool reads_passphrase =
      line.action == CommandAction::kRun || line.action == CommandAction::kEncrypt ||
      line.action == CommandAction::kDecrypt || line.action == CommandAction::kChangePassphrase ||
      line.action == CommandAction::kToLong || line.action == CommandAction::kToDos ||
      line.action == CommandAction::kScript || line.action == CommandAction::kMerge ||
      line.action == CommandAction::kMergeDriver;
  if (line.passphrase_fd && reads_passphrase) {
    if (platform::Status open = platform::CheckPassphraseDescriptor(*line.passphrase_fd);
        !open.ok()) {
      errors << "linkvlt: " << open.message() << "\n";
      return 2;
    }
  }
  switch (line.action) {
    case CommandAction::kHelp: return WriteOutput(output, errors, UsageText());
    case CommandAction::kVersion: return WriteOutput(output, errors, VersionText());
    case CommandAction::kUsageError:
      errors << "linkvlt: " << line.error << "\n" << UsageText();
      return 2;
    case CommandAction::kEncrypt:
    case CommandAction::kDecrypt:
    case CommandAction::kChangePassphrase: {
      FileCommandIo io;
      FillCommandIo(line, options, output, errors, io);
      return RunFileCommand(line.action, DataFileName(line.file_text), io);
    }
    case CommandAction::kToLong:
    case CommandAction::kToDos: {
      LayoutCommandIo io;
      io.cut = line.cut;
      io.passphrase_fd = line.passphrase_fd;
      io.policy = options.seal_policy;
      io.output = &output;
      io.errors = &errors;
      const LayoutTarget target =
          line.action == CommandAction::kToLong ? LayoutTarget::kLong : LayoutTarget::kDos;
      return RunLayoutCommand(target, DataFileName(line.file_text), io);
    }
    case CommandAction::kMerge:
    case CommandAction::kMergeDriver: {
      MergeCommand command;
      if (line.action == CommandAction::kMerge) {
        command.data_file =
            DataFileName(line.file_text, settings::DefaultDataFileName(SettingsFilesFor(options)));
        command.other = line.merge_other;
        command.dry_run = line.dry_run;
      } else {
        command.base = line.merge_driver_files[0];
        command.data_file = line.merge_driver_files[1];
        command.other = line.merge_driver_files[2];
      }
      MergeCommandIo io;
      io.passphrase_fd = line.passphrase_fd;
      io.policy = options.seal_policy;
      io.settings_files = SettingsFilesFor(options);
      io.output = &output;
      io.errors = &errors;
      return RunMergeCommand(command, io);
    }
    case CommandAction::kGenerate:
      return RunGenerateCommand(line.generate, SettingsFilesFor(options), output, errors);
    // The commands for scripts.
    case CommandAction::kScript: {
      ScriptIo io;
      FillCommandIo(line, options, output, errors, io);
      io.output_is_terminal = options.output == nullptr && isatty(STDOUT_FILENO);
      io.file_name = DataFileName(line.file_text, settings::DefaultDataFileName(io.settings_files));
      return RunScriptCommand(line.script, std::move(io));
    }
    case CommandAction::kRun: break;
  }
  return RunProgram(line, options, errors);
}

}  // namespace app
