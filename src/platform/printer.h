// The printer devices "LPT1:" to "LPT3:". LPTn: writes to /dev/lp(n-1) when
// that device can be opened for writing; otherwise the text is piped to the
// system print spooler (lp, started without a shell, its messages discarded).
// When neither works the open fails, naming both reasons, and nothing is
// printed, as with a printer that is not ready; a spooler that fails (exits
// non-zero or is killed) makes Close fail.
#pragma once

#include <sys/types.h>

#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fd_writer.h"
#include "platform/output_sink.h"
#include "platform/status.h"

namespace platform {

// Exactly "LPT1:", "LPT2:" or "LPT3:"; every other name is a file name.
bool IsPrinterDevice(std::string_view name);

// Where printer output goes. Tests point these elsewhere.
struct PrinterRoutes {
  std::string device_prefix = "/dev/lp";  // LPTn: -> device_prefix + (n - 1)
  std::string spooler = "lp";             // looked up on PATH
};

class PrinterOutput : public OutputStream {
 public:
  PrinterOutput() = default;
  ~PrinterOutput() override;
  PrinterOutput(const PrinterOutput&) = delete;
  PrinterOutput& operator=(const PrinterOutput&) = delete;

  // `device` must be a printer device name (IsPrinterDevice). The output's
  // buffer takes its memory from `memory`.
  Status Open(std::string_view device, const PrinterRoutes& routes = PrinterRoutes(),
              std::pmr::memory_resource* memory = std::pmr::new_delete_resource());
  bool is_open() const { return fd_ >= 0; }
  bool via_spooler() const { return spooler_pid_ > 0; }

  Status Write(std::string_view bytes) override;
  // With the spooler: ends its input and waits for it; a spooler that fails
  // makes Close fail.
  Status Close() override;

 private:
  Status StartSpooler(const PrinterRoutes& routes);

  std::string device_;
  std::string spooler_;
  int fd_ = -1;
  pid_t spooler_pid_ = -1;
  std::optional<FdWriter> writer_;
};

}  // namespace platform
