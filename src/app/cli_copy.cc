/*
 * Reads one field and the clipboard settings from the open state, closes the data file, then hands
 * the text to an outside copy tool and arranges the clearing. The state is not used again after
 * the close, so whatever is needed from it has to be fetched before. The copied text is wiped on
 * each path where it holds anything.
 */
#include "app/cli_copy.h"

#include "platform/clipboard_helper.h"
#include "platform/secure_memory.h"
#include "sites/data_file.h"
#include "sites/site_table.h"
#include "view/site_actions.h"

namespace app {

int RunCopy(sites::SiteState& state, int number, const ScriptOptions& options, const ScriptIo& io) {
  const sites::Field field = options.field.value_or(sites::Field::kPassword);
  const std::string what = std::string(WordOfField(field)) + " of site " + std::to_string(number);
  const int seconds = view::ClipboardSeconds(state);
  const ui::ClipboardWays ways = view::ClipboardWaysSetting(state);
  std::string text = sites::SiteAt(state, number).Utf8(field);
  sites::CloseDataFile(state);
  if (text.empty()) {
    io.Say("the " + what + " is empty; nothing was copied");
    return kScriptNotFound;
  }
  // Ways other than these two go on to the copy tool. The file is already closed here, so only the
  // local text is left to wipe.
  if (ways == ui::ClipboardWays::kOff || ways == ui::ClipboardWays::kOsc52) {
    platform::WipeString(text);
    io.Say(ways == ui::ClipboardWays::kOff
               ? "copying is off (Clipboard=Off); nothing was copied"
               : "Clipboard=OSC52 copies from the full screen only; nothing was copied");
    return kScriptRefused;
  }
  const platform::ClipboardProgram program =
      platform::CopyWithProgram(platform::ClipboardEnvironment::FromProcess(), text);
  platform::WipeString(text);
  if (program == platform::ClipboardProgram::kNone) {
    io.Say("no copy tool could be started (wl-copy, xclip or xsel); nothing was copied");
    return kScriptRefused;
  }
  if (seconds == 0) {
    io.Say("the " + what + " is on the clipboard; it is not cleared (ClipboardSeconds=0)");
    return kScriptDone;
  }
  // If the clearing cannot be arranged, the text would stay on the clipboard with no end, so it is
  // cleared now and the command reports a refusal although the copy itself worked.
  if (const platform::Status later = platform::ClearWithProgramLater(program, seconds);
      !later.ok()) {
    platform::ClearWithProgram(program);
    io.Say(later, "; the clipboard was cleared at once");
    return kScriptRefused;
  }
  io.Say("the " + what + " is on the clipboard; cleared in " + std::to_string(seconds) +
         (seconds == 1 ? " second" : " seconds"));
  return kScriptDone;
}

}  // namespace app
