// The one way out for every file the program writes besides the data file
// itself: listings, record printouts, exports and backups.
//
// - The open data file is never a target: a name that leads to it (the same
//   device and inode, or, through links and "." or "..", the same place even
//   when a link there dangles) is refused before anything is written.
// - A regular file, or a name where none exists yet, is written through a
//   work file in the target's folder (work_file.h) that Close flushes and
//   renames over the target, then flushes the folder: until then the old
//   file stays whole, and a failure leaves it so. Appending copies the old
//   contents into the work file first. The result is mode 0600 whatever the
//   old file had: these files hold passwords.
// - A symbolic link is followed and the file it leads to is replaced; the
//   link stays.
// - Anything else that exists (a device, a FIFO) is written directly, in
//   order, and never renamed over; opening it does not wait for a reader.
// - Every failure comes back as a Status naming the target as given.
#pragma once

#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>

#include "platform/fd_writer.h"
#include "platform/output_sink.h"
#include "platform/printer.h"
#include "platform/record_file.h"
#include "platform/status.h"
#include "platform/work_file.h"

namespace platform {

enum class OutputMode {
  kReplace,            // new contents only
  kAppend,             // the old contents, then the new ones
  kAppendBeforeCtrlZ,  // as kAppend, but a final Ctrl-Z (0x1A) of the old is dropped
};

struct OutputOptions {
  OutputMode mode = OutputMode::kReplace;
  // The open data file, which no name may lead to; null when there is none.
  const RecordStore* data_file = nullptr;
  // Where the printer names LPT1: to LPT3: go.
  PrinterRoutes printer_routes;
  // Where the buffers that hold the output (and, when appending, the old
  // contents copied ahead of it) take their memory: the site memory for an
  // output of site text, so that an encrypted file's sites stay in locked
  // pages on their way out.
  std::pmr::memory_resource* memory = std::pmr::new_delete_resource();
  // False for a name the program picks itself rather than one the user gave
  // (the recovery copy): whatever lies there that is not a regular file or a
  // folder, a symbolic link or a FIFO planted by someone else, is replaced by
  // the new file, never followed or written through.
  bool follow_links = true;
};

class OutputFile : public OutputStream {
 public:
  OutputFile() = default;
  // An output that was not closed is abandoned: the old file stays.
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // `name` is the system's own bytes. Options other than the mode and the data
  // file do not apply to files.
  Status Open(const std::string& name, const OutputOptions& options);
  bool is_open() const { return writer_.has_value(); }

  Status Write(std::string_view bytes) override;
  // Puts the output in place; the first failure of the whole output
  // (writes included). kNotDurable: in place, but the folder flush failed.
  Status Close() override;

 private:
  Status OpenDirect(const std::string& native, bool fifo, std::pmr::memory_resource* memory);
  Status CopyOldContents(const std::string& native, OutputMode mode,
                         std::pmr::memory_resource* memory);
  Status CopyBlocks(int old, uint64_t length, std::pmr::string& block);
  void Abandon();

  std::string name_;    // as given, for messages
  std::string target_;  // native, links followed
  WorkFile work_;
  int direct_fd_ = -1;
  std::optional<FdWriter> writer_;
};

// Refuses a name that leads to the open data file as the outputs above do
// (the same file, or the place its name leads to); Status() for any other
// name and when `data_file` is null. For the files the program reads
// besides the data file (an import) as much as for those it writes.
Status CheckNotTheDataFile(const std::string& name, const RecordStore* data_file);

// True for names that call for a printer port ("LPT" and a colon at the end,
// in any letter case): only LPT1: to LPT3: are printers, and the rest are
// refused rather than made into files in the current folder.
bool IsPrinterPortName(std::string_view name);

// The output `name` calls for: the printer LPT1: to LPT3: (IsPrinterDevice),
// a failure for any other printer port name, or else the file of that name.
// Null (with *status set) when it cannot be opened.
std::unique_ptr<OutputStream> OpenOutput(const std::string& name, const OutputOptions& options,
                                         Status* status);

}  // namespace platform
