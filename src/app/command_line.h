// The command line: options first or anywhere before "--", then the data
// file. The words that are not options, joined by single spaces, name the
// data file as the program always took it (outer spaces dropped, inner
// ones kept), so `linkvlt my sites.dat` opens "my sites.dat". Any word
// after "--" is part of the name, so every file name can still be opened.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/cli_options.h"
#include "sites/generator/password_generator.h"

namespace app {

enum class CommandAction {
  kRun,               // the full-screen program on the data file
  kHelp,              // --help or -h: usage on standard output, status 0
  kVersion,           // --version or -V, status 0
  kEncrypt,           // --encrypt: the plain data file becomes encrypted
  kDecrypt,           // --decrypt: back to the exact plain file
  kChangePassphrase,  // --change-passphrase
  kGenerate,          // --generate: one password on standard output
  kToLong,            // --long: the data file into the long-field layout
  kToDos,             // --dos: back into the DOS layout (--cut to cut what does not fit)
  kScript,            // --find, --list, --show, --copy, --add, --edit, --delete
  kMerge,             // --merge OTHER [--dry-run]: OTHER's sites into the data file
  kMergeDriver,       // --merge-driver BASE OURS THEIRS: git's three-way merge
  kUsageError,        // an unknown or misused option: usage on stderr, status 2
};

struct CommandLine {
  CommandAction action = CommandAction::kRun;
  // The words that name the data file, joined by single spaces; trimming
  // and the default name are start-up's (DataFileName).
  std::string file_text;
  std::optional<int> passphrase_fd;  // --passphrase-fd N
  std::string error;                 // for kUsageError: what was wrong
  sites::GeneratorOptions generate;  // for kGenerate
  bool cut = false;                  // --cut, for kToDos
  // The commands for scripts (cli_options.h); for kScript.
  ScriptOptions script;
  // For kMerge: the file merged in, and whether only to tell what it would
  // do. For kMergeDriver: the ancestor's, ours (written) and theirs.
  std::string merge_other;
  bool dry_run = false;
  std::vector<std::string> merge_driver_files;
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The short usage text --help prints (and a usage error repeats).
std::string UsageText();
std::string VersionText();

}  // namespace app
