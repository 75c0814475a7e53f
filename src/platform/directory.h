// Folders and names for the file-open dialog. Paths and names are the
// system's own bytes, whatever they hold; each entry also carries the CP437
// form it is shown in. Paths use '/'.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace platform {

struct DirEntry {
  std::string name;   // as the system spells it: opens this entry
  std::string shown;  // FileNameForDisplay(name): shows it, never opens it
  bool is_directory = false;
  bool operator==(const DirEntry&) const = default;
};

// The entries of a folder: folders first, then files, each group by name
// (as shown, letter case ignored, then byte order). ".." comes first unless
// the folder is the root; "." is left out; every other name is listed, in
// whatever bytes it is spelled. Links are listed as what they lead to.
Status ListDirectory(const std::string& path, std::vector<DirEntry>* entries);

// DOS wildcard match of CP437 text (a shown name against a typed mask),
// letter case ignored: '*' any run of characters, '?' any one character;
// "*.*" matches every name, with or without a dot.
bool MatchesMask(std::string_view name, std::string_view mask);

// The current folder (empty when the system cannot tell it).
std::string CurrentDirectory();
// `name` inside folder `dir`; an absolute name or an empty dir gives name.
std::string JoinPath(std::string_view dir, std::string_view name);
// The folder that holds `path`, by the text alone: "/a/b" -> "/a", "/a" -> "/",
// "/" -> "/", "a" -> ".".
std::string ParentDirectory(std::string_view path);
// `path` made absolute against the current folder, with ".", ".." and repeated
// slashes taken out by the text.
std::string AbsolutePath(std::string_view path);

}  // namespace platform
