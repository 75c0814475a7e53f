// Which resource text the program reads. The shipped program carries its
// resources inside itself, so it runs without any file beside it; a
// LINKVLT.RES placed beside the program overrides them, which lets a user
// rearrange forms and menus without a rebuild. A development build reads
// LINKVLT.RES from the current folder instead, to try edits at once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "toolkit/resource/resource_file.h"

namespace tk {

// The text of resources/LINKVLT.RES as it was when the program was built.
// Defined in a source file the build generates.
std::string_view BuiltinResourceText();

// Larger resource files are refused rather than read.
inline constexpr size_t kMaxResourceBytes = size_t{1} << 20;

// The resource text for a resource-file name. A name ending in ".EXE" (the
// program path) means: the file of that name with ".RES" in place of the
// final ".EXE" when such a file exists, otherwise the built-in text. Any other
// name (the development build's "LINKVLT.RES") names the file itself; a file
// that cannot be read gives the fault "cannot open".
std::variant<std::string, ResourceError> LoadResourceText(const std::string& resource_file_name);

// LoadResourceText followed by ResourceFile::Parse; faults name the file that
// was read, or "NAME (built in)" for the built-in text.
std::variant<ResourceFile, ResourceError> LoadResources(const std::string& resource_file_name);

}  // namespace tk
