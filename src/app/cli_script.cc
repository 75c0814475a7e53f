/*
 * Runs one command for scripts on the data file, from opening to closing, and words its messages.
 * RunScriptCommand fills in missing streams and hands over to Run, which opens the file, picks the
 * site where the command needs one and passes it to the function for that command. The resulting
 * status travels back unchanged while the file is closed or removed. The SiteState lives in
 * RunScriptCommand, so Run can return early at several points without closing the file itself.
 */
#include "app/cli_script.h"

#include <iostream>

#include "app/cli_change.h"
#include "app/cli_copy.h"
#include "app/cli_find.h"
#include "app/cli_match.h"
#include "app/cli_open.h"
#include "app/cli_show.h"
#include "platform/cp437.h"
#include "sites/data_file.h"
#include "sites/site_state.h"

namespace app {

void ScriptIo::Say(const std::string& what) const {
  if (errors) *errors << "linkvlt: " << file_name << ": " << what << "\n" << std::flush;
}

void ScriptIo::Say(const platform::Status& status, const std::string& after) const {
  std::string reason = status.message();
  // Say puts the file name in front itself, so a name the message already begins with would show
  // twice: "A.DAT: is locked" keeps just "is locked". The prefix is compared in display form,
  // before the text is turned into UTF-8, and the loop stops at the first match so that one prefix
  // at most is cut.
  for (const std::string& prefix : {platform::FileNameForDisplay(file_name) + ": ",
                                    platform::FileNameForDisplay(file_name) + " "}) {
    if (reason.starts_with(prefix)) {
      reason.erase(0, prefix.size());
      break;
    }
  }
  Say(platform::Cp437ToUtf8(reason) + after);
}

namespace {

bool Reads(ScriptCommand command) {
  return command == ScriptCommand::kFind || command == ScriptCommand::kList ||
         command == ScriptCommand::kShow || command == ScriptCommand::kCopy;
}

// The site SITE names; 0, said, when none or several do.
int ChosenSite(sites::SiteState& state, const ScriptOptions& options, const ScriptIo& io,
               int* status) {
  // A change takes a number or a whole name only: a part of a name that
  // happens to fit one site is no safe way to choose what to delete.
  const bool whole = !Reads(options.command);
  const SiteChoice choice = ChooseSite(state, options.target, whole);
  if (choice.number > 0) return choice.number;
  if (!choice.several.empty()) {
    std::string lines = SiteLines(state, choice.several);
    // Say ends the message with a line end of its own, so the list gives up its last one.
    lines.pop_back();
    io.Say("\"" + options.target + "\" names " + std::to_string(choice.several.size()) +
           " sites; give its number:\n" + lines);
    *status = kScriptRefused;
  } else if (choice.was_number) {
    io.Say("there is no site " + options.target + " (the file holds " +
           std::to_string(state.record_count) + ")");
    *status = kScriptNotFound;
  } else {
    io.Say("no site " + std::string(whole ? "is named " : "has a name like ") + "\"" +
           options.target + "\"");
    *status = kScriptNotFound;
  }
  return 0;
}

int Run(sites::SiteState& state, const ScriptOptions& options, const ScriptIo& io) {
  const bool reads = Reads(options.command);
  if (!OpenForScript(state, reads ? ScriptAccess::kRead : ScriptAccess::kChange,
                     options.command == ScriptCommand::kAdd, io)) {
    return kScriptRefused;
  }
  if (options.command == ScriptCommand::kFind || options.command == ScriptCommand::kList) {
    return RunFindOrList(state, options, io);
  }
  // An add names no existing site, so it leaves before ChosenSite; find and list did so above.
  if (options.command == ScriptCommand::kAdd) return RunAdd(state, options, io);
  int status = kScriptDone;
  const int number = ChosenSite(state, options, io, &status);
  // ChosenSite has told the reason and set status by now.
  if (number == 0) return status;
  switch (options.command) {
    case ScriptCommand::kShow: return RunShow(state, number, options, io);
    case ScriptCommand::kCopy: return RunCopy(state, number, options, io);
    case ScriptCommand::kEdit: return RunEdit(state, number, options, io);
    case ScriptCommand::kDelete: return RunDelete(state, number, options, io);
    default: return kScriptRefused;
  }
}

}  // namespace

int RunScriptCommand(const ScriptOptions& options, ScriptIo io) {
  if (!io.output) io.output = &std::cout;
  if (!io.errors) io.errors = &std::cerr;
  sites::SiteState state;
  const int status = Run(state, options, io);
  // An add that failed on a file it made leaves nothing behind.
  if (options.command == ScriptCommand::kAdd && state.record_count == 0 &&
      state.data_file->is_open()) {
    sites::CloseAndRemoveDataFile(state);
  } else {
    sites::CloseDataFile(state);
  }
  return status;
}

}  // namespace app
