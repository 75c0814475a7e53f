// What a file is besides its bytes: owner, group, mode bits, POSIX ACL and
// extended attributes. A rewrite of the data file puts a new file in the old
// one's place; the new file takes these over, so that a group-shared file
// stays shared and another user's file stays theirs. Internal to
// src/platform.
#pragma once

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

}  // namespace platform
