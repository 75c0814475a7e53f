// Whole files read at once (settings, resource and help files, import files)
// and small queries on names. Names are the system's own bytes. The
// program's output files go through output_file.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>

#include "platform/status.h"

namespace platform {

// The bytes of a regular file; nullopt when it is missing, unreadable, not a
// regular file or longer than max_bytes.
std::optional<std::string> ReadWholeFile(const std::string& path, size_t max_bytes);
// The same in memory from `memory` (large pages for a table read whole).
std::optional<std::pmr::string> ReadWholeFile(const std::string& path, size_t max_bytes,
                                              std::pmr::memory_resource* memory);

// Why ReadWholeFile gives nothing for a file that is there: the system's
// reason for refusing it ("Permission denied"), "not a regular file", or
// "larger than N MiB". Empty when the file can be read, and when there is no
// file of that name, so that a missing file, which is no fault, says nothing.
std::string WhyUnreadable(const std::string& path, size_t max_bytes);

// Fills `start` with the first bytes of a regular file; false when it is
// missing, unreadable, not a regular file or shorter. Creates and locks
// nothing, so a look at a file's kind changes nothing.
bool ReadFileStart(const std::string& path, std::span<uint8_t> start);

// True when the name is an ordinary file (a folder or device is not), as a
// directory search for normal files finds it. Symbolic links are followed.
bool IsRegularFile(const std::string& path);
// True when the name itself is a symbolic link (dangling or not).
bool IsSymbolicLink(const std::string& path);

// The same, telling a name that is not there (false) from one that could not
// be looked at (a failure), for questions such as "replace the existing
// file?" that must not be skipped on a guess.
Status CheckRegularFile(const std::string& path, bool* regular);

// Length in bytes; nullopt when the file cannot be found.
std::optional<uint64_t> FileLength(const std::string& path);

Status DeleteFile(const std::string& path);  // ENOENT when it does not exist
Status RenameFile(const std::string& from, const std::string& to);

// Both names lead to the same file (same device and inode, links followed);
// false when either is missing.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace platform
