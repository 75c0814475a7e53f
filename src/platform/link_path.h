// Where a native file name finally leads, for the files the program replaces
// by renaming: a symbolic link is followed to the file it names (a dangling
// one to the file it would name), so that the link stays and its target is
// replaced. Internal to src/platform.
#pragma once

#include <optional>
#include <string>

#include "platform/status.h"

namespace platform {

// The folder part of a name ("." when it has none).
std::string FolderOf(const std::string& native);

// The name after following symbolic links at its last part, whether or not
// the final file exists. nullopt (errno ELOOP) for a loop of links.
std::optional<std::string> FollowLinks(const std::string& native);

// An absolute spelling of a name whose folder exists (its folder's real
// path and the last part), for comparing names of files that may not exist.
// The name itself when its folder cannot be resolved.
std::string CanonicalName(const std::string& native);

// Flushes a folder after a rename in it. A failure (kNotDurable) means the
// renamed file is in place but may not survive a crash; `subject` names it.
Status FlushFolder(const std::string& folder, const std::string& subject);

}  // namespace platform
