// Where the program lives, in the form the program expects of a DOS program:
// the real path of the running executable with its file name upper-cased and
// ".EXE" appended (/opt/lv/bin/linkvlt gives /opt/lv/bin/LINKVLT.EXE), so that
// replacing ".EXE" names the files beside it (LINKVLT.INI, LINKVLT.HLP, ...).
// The path is the system's own bytes: a folder named in any script, or in
// bytes that are no text at all, still leads to the files beside the program.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The program path, never cut short; empty when the system cannot tell it.
std::string ProgramPath();
// The folder part of ProgramPath, without a trailing '/' (except "/").
std::string ProgramDirectory();

// The program path for an executable at `real_path`. Only the letters a to z
// of the file name are upper-cased: every other byte stays, so a name in
// UTF-8 (or in no encoding) keeps naming its neighbours.
std::string DosProgramPath(std::string_view real_path);

// Every occurrence of `from` replaced by `to`: exact, case-sensitive, left to
// right, never overlapping. An empty `from` leaves the text as it is.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

}  // namespace platform
