// Folders and names for the file-open dialog. Names are CP437 program text;
// paths use '/'.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace platform {

struct DirEntry {
  std::string name;  // CP437
  bool is_directory = false;
  bool operator==(const DirEntry&) const = default;
};

// The entries of a folder: folders first, then files, each group by name
// (letter case ignored, then byte order). ".." comes first unless the folder
// is the root; "." is left out, and so is a name with no CP437 form. Links
// are listed as what they lead to.
Status ListDirectory(const std::string& path, std::vector<DirEntry>* entries);

// DOS wildcard match, letter case ignored: '*' any run of characters, '?' any
// one character; "*.*" matches every name, with or without a dot.
bool MatchesMask(std::string_view name, std::string_view mask);

// The current folder (empty when unknown or without a CP437 form).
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
