// Internal to src/platform: what both kinds of data file (record_file.h,
// sealed_file.h) do with the file they hold.
#pragma once

#include <cstdint>
#include <string>

#include "platform/output_sink.h"
#include "platform/status.h"

namespace platform {

// Opens `path` (CP437) for reading and writing, creating it empty with mode
// 0600 when `create` is set, and takes an exclusive lock without waiting: a
// file locked by another process fails with kInUse and is left as it was; on
// a file system without locks the file opens unlocked. Only regular files.
Status OpenHeldFile(const std::string& path, bool create, int* fd, uint64_t* length);

// The first `length` bytes of an open file into a sink, in large pieces.
Status CopyDescriptorTo(int fd, uint64_t length, OutputSink& sink, const std::string& subject);

}  // namespace platform
