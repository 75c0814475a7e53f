// Where listings, exports and printouts go: a file or a printer. Writers see
// only these interfaces.
#pragma once

#include <string_view>

#include "platform/status.h"

namespace platform {

// Accepts bytes. After the first failure every later Write fails with the same
// status and writes nothing, so a writer may check once at the end.
class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual Status Write(std::string_view bytes) = 0;
};

// A sink that is closed when the output is complete. Close reports the first
// failure of the whole output (writes included); after it the stream takes no
// more bytes. Destroying an open stream closes it, discarding the status.
class OutputStream : public OutputSink {
 public:
  virtual Status Close() = 0;
};

}  // namespace platform
