// What a file is besides its bytes: owner, group, mode bits, POSIX ACL and
// extended attributes, and its names. A rewrite of the data file puts a new
// file in the old one's place; the new file takes these over, so that a
// group-shared file stays shared and another user's file stays theirs. It
// cannot take over the file's other names (hard links): those stay on the
// old file, which is why the program warns of them.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Gives the file open on `to` the owner, group, mode bits (without set-id
// bits) and every extended attribute of the file open on `from` that the
// system lets this program read and set (the ACL is one:
// system.posix_acl_access). Where the group cannot be kept the group bits
// are cleared, so no other group gains access. Returns what could not be
// kept, in words for the user ("the owner", "the group", "some extended
// attributes"), empty when all was; nothing it meets stops the rewrite.
std::string CopyFileAttributes(int from, int to);

// How many names (hard links) the file that `path` leads to has; 0 when it
// cannot be looked at.
uint64_t NameCount(const std::string& path);

}  // namespace platform
