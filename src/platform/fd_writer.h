// Buffered writing to a file descriptor with a sticky first error: the common
// part of the output files, the printer and the work file. Internal to
// src/platform.
#pragma once

#include <cstdint>
#include <memory_resource>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace platform {

class FdWriter {
 public:
  // Writes to `fd` (not owned). Positional writers write at `offset` and
  // onwards; the others write at the descriptor's position (pipes, devices).
  // `subject` names the target in error messages. The buffer takes its
  // memory from `memory` (the site memory for what may hold site text).
  FdWriter(int fd, uint64_t offset, bool positional, std::string subject,
           std::pmr::memory_resource* memory = std::pmr::new_delete_resource());
  // What the buffer held (an export's passwords, perhaps) is wiped.
  ~FdWriter();
  FdWriter(const FdWriter&) = delete;
  FdWriter& operator=(const FdWriter&) = delete;

  Status Write(std::string_view bytes);
  // Hands the buffered bytes to the system.
  Status Flush();
  // The first failure so far, or success.
  const Status& status() const { return status_; }
  // Bytes accepted so far (buffered ones included).
  uint64_t written() const { return written_; }

 private:
  static constexpr size_t kBufferSize = 64 * 1024;
  // Every this many bytes written to a file, their writeback is started.
  static constexpr uint64_t kWritebackBytes = 1024 * 1024;

  // Writes straight through; 0 or an errno value.
  int WriteOut(std::string_view bytes);
  // Called after each write that reached a file: starts the writeback of
  // what lies behind offset_ once there is enough of it.
  void KickWriteback();

  int fd_;
  uint64_t offset_;
  uint64_t writeback_from_;  // where the bytes not yet sent on their way start
  bool positional_;
  std::string subject_;
  std::pmr::string buffer_;
  uint64_t written_ = 0;
  Status status_;
};

}  // namespace platform
