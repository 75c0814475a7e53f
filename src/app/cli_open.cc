/*
 * Opens the data file named on the command line, choosing between a sealed and a plain opener and
 * turning their status into one message. Both openers take the name from the state, so it is set
 * there first. For a read, a new file object is opened and handed over to the state; a plain file
 * to be changed goes through ReopenDataFile instead.
 */
#include "app/cli_open.h"

#include <filesystem>
#include <memory>

#include "app/file_commands.h"
#include "platform/cp437.h"
#include "platform/sealed_file.h"
#include "platform/text_files.h"
#include "sites/data_file.h"

namespace app {

namespace {

using platform::ErrorKind;
using platform::Status;

// The order is open, unseal, hand over. On a failure before the last step the state never receives
// the file, and the unique_ptr destroys it on return.
Status OpenSealed(sites::SiteState& state, ScriptAccess access, const ScriptIo& io) {
  auto file = std::make_unique<platform::SealedFile>(io.policy);
  bool held_elsewhere = false;
  Status opened = access == ScriptAccess::kRead
                      ? file->OpenForReading(state.data_file_name, &held_elsewhere)
                      : file->Open(state.data_file_name);
  if (!opened.ok()) return opened;
  FileCommandIo asking;
  asking.passphrase_fd = io.passphrase_fd;
  if (Status unsealed = UnsealWithUsersPassphrase(asking, file.get()); !unsealed.ok()) {
    return unsealed;
  }
  return sites::OpenSealedDataFile(state, std::move(file));
}

Status OpenPlain(sites::SiteState& state, ScriptAccess access) {
  if (access == ScriptAccess::kChange) return sites::ReopenDataFile(state);
  auto file = std::make_unique<platform::RecordFile>();
  // Filled by the call but not looked at here; the status alone decides.
  bool held_elsewhere = false;
  if (Status opened = file->OpenForReading(state.data_file_name, &held_elsewhere); !opened.ok()) {
    return opened;
  }
  return sites::OpenPlainDataFile(state, std::move(file));
}

}  // namespace

bool OpenForScript(sites::SiteState& state, ScriptAccess access, bool may_create,
                   const ScriptIo& io) {
  state.data_file_name = io.file_name;
  state.settings_files = io.settings_files;
  // With may_create set this check is skipped, so a missing file reaches the opener.
  if (!may_create && !platform::IsRegularFile(io.file_name)) {
    // The error_code form does not throw; a path that cannot be examined counts as missing.
    std::error_code error;
    io.Say(std::filesystem::exists(io.file_name, error) ? "not a regular file"
                                                        : "no such data file");
    return false;
  }
  const Status opened = sites::DataFileIsSealed(io.file_name) ? OpenSealed(state, access, io)
                                                              : OpenPlain(state, access);
  if (opened.ok()) return true;
  if (opened.kind() == ErrorKind::kInUse) {
    io.Say("in use by another copy of Linkvault; nothing was changed");
  } else if (opened.kind() == ErrorKind::kWrongPassphrase) {
    io.Say("wrong passphrase");
  } else {
    io.Say(opened, access == ScriptAccess::kChange ? "; nothing was changed" : "");
  }
  return false;
}

}  // namespace app
