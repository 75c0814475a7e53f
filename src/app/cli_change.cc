/*
 * Carries out the adding, editing and deleting of one site from the command line. Adding and
 * editing gather a password (drawn, read or asked for) and turn the options' texts into what the
 * table's layout stores; the table is written only once every field is accepted, so a refused
 * value changes nothing in it. Deleting asks first unless told not to. Each run tells its outcome
 * through io and returns kScriptDone or kScriptRefused.
 */
#include "app/cli_change.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "app/generate_command.h"
#include "platform/cp437.h"
#include "platform/passphrase_input.h"
#include "platform/secure_memory.h"
#include "platform/unicode_text.h"
#include "sites/data_file.h"
#include "sites/deletion.h"
#include "sites/site_edits.h"
#include "sites/site_table.h"

namespace app {

namespace {

// The most bytes a password line from standard input may have.
constexpr size_t kMaxPasswordInput = 4096;

std::string Named(sites::Field field) { return sites::MessageFieldName(field); }

// A password line from standard input (its line end dropped), or asked at
// the terminal with echo off when standard input is one.
bool ReadPassword(std::string* password, const ScriptIo& io) {
  if (isatty(STDIN_FILENO)) {
    platform::SecureBytes line;
    if (platform::Status asked = platform::PromptPassphrase("Password for the site: ", &line);
        !asked.ok()) {
      io.Say(asked);
      return false;
    }
    password->assign(line.view());
    return true;
  }
  password->clear();
  // Room for the longest at once: a string that grew would leave copies of
  // the password behind in the memory it gave back.
  password->reserve(kMaxPasswordInput);
  // One byte a read, so that nothing after the line end is taken from standard input.
  for (;;) {
    char c = 0;
    const ssize_t got = read(STDIN_FILENO, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      io.Say("the password cannot be read from standard input: " +
             platform::Cp437ToUtf8(platform::ErrnoText(errno)));
      return false;
    }
    // The end of input closes the line too: a password without a final newline is taken whole, and
    // empty input gives an empty password.
    if (got == 0 || c == '\n') break;
    // Tested before the push, so the string never outgrows the room reserved for it: 4096 bytes
    // and a newline are taken, a 4097th byte is refused. A CR before the newline counts as one of
    // them.
    if (password->size() == kMaxPasswordInput) {
      platform::WipeString(*password);
      io.Say("the password on standard input is longer than 4096 bytes");
      return false;
    }
    password->push_back(c);
  }
  if (!password->empty() && password->back() == '\r') password->pop_back();
  return true;
}

// The new password, when the options give one: generated, or read.
bool NewPassword(const ScriptOptions& options, bool read_by_default, std::string* password,
                 bool* given, const ScriptIo& io) {
  *given = options.generate || options.password_from_input || read_by_default;
  // True with *given false means that there is no new password; false means a failure that has
  // already been said.
  if (!*given) return true;
  // Generating wins when the options ask for both.
  if (!options.generate) return ReadPassword(password, io);
  sites::PasswordBuffer drawn;
  std::string error;
  if (!DrawCommandLinePassword(options.generator, io.settings_files, &drawn, &error)) {
    io.Say(error);
    return false;
  }
  password->assign(drawn.view());
  return true;
}

// The options' fields put into `site`; false, said, when one is refused.
bool ApplyFields(const ScriptOptions& options, const std::string* password, sites::Site* site,
                 const ScriptIo& io) {
  for (int f = 0; f < sites::kFieldCount; ++f) {
    const auto field = static_cast<sites::Field>(f);
    // The password comes from the caller, not from the options' values; a null one leaves the
    // site's own password as it is.
    const std::string* given = field == sites::Field::kPassword
                                   ? password
                                   : (options.values[f] ? &*options.values[f] : nullptr);
    if (!given) continue;
    std::string why;
    // Fields before a refused one are already changed in *site, so the caller must drop the site
    // when this returns false.
    if (!TextForField(site->layout, field, *given, options.cut, &site->Text(field), &why)) {
      io.Say(why + "; nothing was changed");
      return false;
    }
  }
  // Tested after all fields are in, so an edit that empties the name still passes when the site
  // has an address.
  if (site->BothNameAndAddressEmpty()) {
    io.Say("a site needs a name or an address (--name, --address); nothing was changed");
    return false;
  }
  return true;
}

std::string SiteWords(int number, const sites::Site& site) {
  return "site " + std::to_string(number) + " (" + site.Utf8(sites::Field::kSiteName) + ")";
}

// The number the site added last has now that it is sorted in: the site of
// its fields (for a long file the newest of them, which has a fresh id).
int NumberOfAdded(sites::SiteState& state, const sites::Site& site) {
  // Taken through the record form and back, so that its fields compare equal to those read from a
  // DOS file.
  const sites::Site stored = state.layout == sites::Layout::kDos
                                 ? sites::SiteFromRecord(sites::RecordFromSite(site))
                                 : site;
  int number = 0;
  sites::LongTime newest = 0;
  platform::IgnoreError(sites::ForEachSite(state, state.record_count,
                                           [&](int n, const sites::Site& s) {
                                             if (s.fields != stored.fields) return true;
                                             // The first match is taken whatever its time, later
                                             // ones only when newer: matches at 3 (created 100)
                                             // and 7 (created 200) give 7, and equal times keep
                                             // the lower number. With no match the result stays 0.
                                             if (number == 0 || s.created > newest) {
                                               number = n;
                                               newest = s.created;
                                             }
                                             // The search of a DOS table ends at the first match;
                                             // a long one goes on, as a later match may be newer.
                                             return state.layout == sites::Layout::kLong;
                                           }),
                        "the site was written; only its number is told");
  return number;
}

// kNotDurable counts as done, since saying that nothing was changed would be wrong for it.
bool Done(const platform::Status& status, const ScriptIo& io) {
  if (status.ok() || status.kind() == platform::ErrorKind::kNotDurable) return true;
  io.Say(status, "; nothing was changed");
  return false;
}

}  // namespace

// Checks, normalises and fits one text to the field, writing *text only on success and *why only
// on refusal. `cut` permits shortening and replacement; bad UTF-8 and control characters are
// refused even with it.
bool TextForField(sites::Layout layout, sites::Field field, std::string_view utf8, bool cut,
                  std::string* text, std::string* why) {
  const std::u32string decoded = platform::DecodeUtf8(utf8);
  // Malformed bytes do not survive decoding and encoding, so a difference shows that the input was
  // not valid.
  if (platform::EncodeUtf8(decoded) != utf8) {
    *why = Named(field) + " is not valid UTF-8";
    return false;
  }
  if (std::any_of(decoded.begin(), decoded.end(), platform::IsControlChar)) {
    *why = Named(field) + " holds a control character";
    return false;
  }
  // Composed before the limit is applied: an e followed by U+0301 counts as one character.
  const std::u32string nfc = platform::NormalizeNfc(decoded);
  const size_t limit = static_cast<size_t>(sites::FieldLimit(layout, field));
  if (layout == sites::Layout::kLong) {
    size_t keep = nfc.size();
    if (keep > limit) {
      if (!cut) {
        *why = Named(field) + " has " + std::to_string(nfc.size()) + " characters; it holds " +
               std::to_string(limit) + " at most (--cut cuts it)";
        return false;
      }
      // Whole characters as the user sees them.
      for (const size_t boundary : platform::GraphemeBoundaries(nfc)) {
        // Ends on the last boundary within the limit: with boundaries at 1, 3 and 4 and a limit of
        // 2, one character is kept rather than half of the next cluster.
        if (boundary <= limit) keep = boundary;
      }
    }
    *text = platform::EncodeUtf8(nfc.substr(0, keep));
    return true;
  }
  const std::string nfc_utf8 = platform::EncodeUtf8(nfc);
  std::optional<std::string> cp437 = platform::Utf8ToCp437(nfc_utf8);
  if (!cp437) {
    if (!cut) {
      *why = Named(field) +
             " holds characters a DOS data file cannot (code page 437; --cut "
             "puts ? for them)";
      return false;
    }
    size_t replaced = 0;
    cp437.emplace();
    platform::AppendUtf8AsCp437(nfc_utf8, *cp437, &replaced);
  }
  // Trailing spaces are the field's padding.
  while (!cp437->empty() && cp437->back() == ' ') cp437->pop_back();
  // Measured without the trailing spaces, so a text that is too long only by its padding is not
  // refused.
  if (cp437->size() > limit) {
    if (!cut) {
      *why = Named(field) + " has " + std::to_string(cp437->size()) +
             " characters; a DOS data file holds " + std::to_string(limit) +
             " at most (--cut cuts it)";
      return false;
    }
    // The cut can bare a space that stood inside the text: "ab cd" cut to 3 is "ab ", which is
    // stored as "ab".
    cp437->resize(limit);
    while (!cp437->empty() && cp437->back() == ' ') cp437->pop_back();
  }
  *text = std::move(*cp437);
  return true;
}

int RunAdd(sites::SiteState& state, const ScriptOptions& options, const ScriptIo& io) {
  std::string password;
  bool given = false;
  // Adding always wants a password, so without --generate one is read even when no option asks for
  // it.
  if (!NewPassword(options, true, &password, &given, io)) return kScriptRefused;
  sites::Site site(state.layout);
  const bool applied = ApplyFields(options, &password, &site, io);
  platform::WipeString(password);
  if (!applied) return kScriptRefused;
  if (!Done(sites::AddSite(state, site), io)) return kScriptRefused;
  // The site is already written here, so a failure is told but still returns kScriptDone; the
  // number is looked up only in the reopened table.
  if (const platform::Status recounted = sites::ReopenDataFile(state); !recounted.ok()) {
    io.Say(recounted, "; the site was added");
    return kScriptDone;
  }
  io.Say(SiteWords(NumberOfAdded(state, site), site) + " added");
  return kScriptDone;
}

int RunEdit(sites::SiteState& state, int number, const ScriptOptions& options, const ScriptIo& io) {
  std::string password;
  bool given = false;
  if (!NewPassword(options, false, &password, &given, io)) return kScriptRefused;
  bool any = given;
  for (const auto& value : options.values) any |= value.has_value();
  if (!any) {
    io.Say(
        "--edit needs a field to change (--name, --address, --type, --user, --comment, "
        "--password-stdin or --generate)");
    return kScriptRefused;
  }
  // Starts from the stored site, so fields without an option keep their text.
  sites::Site site = sites::SiteAt(state, number);
  const bool applied = ApplyFields(options, given ? &password : nullptr, &site, io);
  platform::WipeString(password);
  if (!applied) return kScriptRefused;
  if (!Done(sites::SaveEditedSite(state, number, site), io)) return kScriptRefused;
  io.Say(SiteWords(number, site) + " changed");
  return kScriptDone;
}

int RunDelete(sites::SiteState& state, int number, const ScriptOptions& options,
              const ScriptIo& io) {
  // Read before the deletion, because the question and the closing message both name the site.
  const sites::Site site = sites::SiteAt(state, number);
  if (!options.yes) {
    bool yes = false;
    const platform::Status asked =
        platform::AskOnTerminal("Delete " + SiteWords(number, site) + "? (y/N) ", &yes);
    if (!asked.ok()) {
      io.Say(
          "--delete asks on the terminal, and there is none (--yes deletes without asking); "
          "nothing was deleted");
      return kScriptRefused;
    }
    if (!yes) {
      io.Say("nothing was deleted");
      return kScriptRefused;
    }
  }
  const sites::DeletionResult deleted = sites::DeleteRecords(state, number);
  // Looked at before the rewrite's status: without a backup nothing was deleted.
  if (!deleted.backup.ok()) {
    io.Say(deleted.backup, "; no backup copy could be made, so nothing was deleted");
    return kScriptRefused;
  }
  if (!Done(deleted.rewrite, io)) return kScriptRefused;
  io.Say(SiteWords(number, site) + " deleted");
  return kScriptDone;
}

}  // namespace app
