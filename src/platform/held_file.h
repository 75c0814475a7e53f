// Internal to src/platform: what both kinds of data file (record_file.h,
// sealed_file.h) do with the file they hold.
#pragma once

#include <cstdint>
#include <string>

#include "platform/output_sink.h"
#include "platform/status.h"

namespace platform {

// Opens `path` (the system's own bytes) for reading and writing, creating it
// empty with mode 0600 when `create` is set (a dangling symbolic link then
// creates the file it points to), and takes an exclusive lock without
// waiting: a file locked by another process fails with kInUse and is left as
// it was; on a file system without locks the file opens unlocked. Only
// regular files.
Status OpenHeldFile(const std::string& path, bool create, int* fd, uint64_t* length);

// Opens an existing regular file for reading only, for a copy of the
// program that reads the sites and changes nothing (the command line's
// reads): a shared lock is taken when it can be; when another copy holds
// the file, it is read as it is and *held_elsewhere says so. Nothing beside
// the file is touched, since the holder may be writing its work file.
Status OpenFileForReading(const std::string& path, int* fd, uint64_t* length, bool* held_elsewhere);
// What a change to a file opened that way fails with.
Status ReadOnlyRefusal(const std::string& path);

// The first `length` bytes of an open file into a sink, in large pieces.
Status CopyDescriptorTo(int fd, uint64_t length, OutputSink& sink, const std::string& subject);

// A held file as its holder last saw it, so that a change by another
// program (a file renamed over the name, or bytes written past the lock)
// can be told.
struct HeldFileSeen {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t size = -1;  // unknown: the next check takes the file up afresh
  int64_t mtime_seconds = 0;
  int64_t mtime_nanoseconds = 0;
};

// What the open file is now; size -1 when it cannot be looked at.
HeldFileSeen SeeHeldFile(int fd);
// Whether `path` now leads to the file seen (by device and inode).
bool NameLeadsTo(const std::string& path, const HeldFileSeen& seen);
// Sets *replaced (never left unset) to whether the name leads to another
// file or the held one's length or modification time differ from `seen`.
// Fails, with *replaced false, when the name leads to no file (ENOENT) or
// either cannot be examined.
Status CheckHeldFile(int fd, const std::string& path, const HeldFileSeen& seen, bool* replaced);
// Removes the file the name leads to (through a symbolic link, the target:
// the link stays) when that is the held file and it is still as `seen`
// (length and modification time); leaves another program's file that now
// stands there alone, and so the held file that another program filled.
Status RemoveHeldFile(int fd, const std::string& path, const HeldFileSeen& seen);

}  // namespace platform
