// Whole files and sequential output: settings, resource and help files, import
// files, exports, listings and printouts. Names are the system's own bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/fd_writer.h"
#include "platform/output_sink.h"
#include "platform/status.h"

namespace platform {

// The bytes of a regular file; nullopt when it is missing, unreadable, not a
// regular file or longer than max_bytes.
std::optional<std::string> ReadWholeFile(const std::string& path, size_t max_bytes);

// True when the name is an ordinary file (a folder or device is not), as a
// directory search for normal files finds it. Symbolic links are followed.
bool IsRegularFile(const std::string& path);

// Length in bytes; nullopt when the file cannot be found.
std::optional<uint64_t> FileLength(const std::string& path);

Status DeleteFile(const std::string& path);  // ENOENT when it does not exist
Status RenameFile(const std::string& from, const std::string& to);

// Both names lead to the same file (same device and inode, links followed);
// false when either is missing.
bool SameFile(const std::string& a, const std::string& b);

enum class OutputMode {
  kCreate,             // create, or empty an existing file
  kAppend,             // write after the last byte (created when missing)
  kAppendBeforeCtrlZ,  // as kAppend, but a final Ctrl-Z (0x1A) is written over
};

// A file written from start to end. Files it creates get mode 0600. Writes
// are buffered; Close hands them to the system and reports the first failure.
class OutputFile : public OutputStream {
 public:
  OutputFile() = default;
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  Status Open(const std::string& path, OutputMode mode);
  bool is_open() const { return fd_ >= 0; }

  Status Write(std::string_view bytes) override;
  Status Close() override;

 private:
  int fd_ = -1;
  std::string path_;
  std::optional<FdWriter> writer_;
};

}  // namespace platform
