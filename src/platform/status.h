// The outcome of an operating-system service: success, or a failure carrying
// the errno value and a message the program can show as it is (CP437 text,
// for example "sites.dat: No such file or directory").
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class ErrorKind {
  kNone,             // success
  kSystem,           // a system call failed; code holds its errno
  kInUse,            // the file is locked by another copy of the program
  kMismatch,         // a written file did not read back as written
  kCancelled,        // the caller's writer gave up
  kNotDurable,       // a file was replaced but its folder could not be flushed
  kSealed,           // the data file is encrypted: it needs its passphrase
  kWrongPassphrase,  // the passphrase does not open the file (or it was changed)
  kRefused,          // a sealed file's header is damaged, too new or asks too much
  kReplaced,         // another program changed the file; nothing was written over it
};

class [[nodiscard]] Status {
 public:
  Status() = default;  // success

  // A failed system call on `subject`: a file name as the system spells it
  // (shown through FileNameForDisplay, so any name makes a message that can
  // be shown) or a short ASCII phrase.
  static Status FromErrno(int code, std::string_view subject);
  // Any other failure: the kind, an errno-like code and the full message
  // (CP437; a file name in it goes through FileNameForDisplay first).
  static Status Failure(ErrorKind kind, int code, std::string message);

  bool ok() const { return kind_ == ErrorKind::kNone; }
  ErrorKind kind() const { return kind_; }
  int code() const { return code_; }  // errno value; 0 on success
  const std::string& message() const { return message_; }

 private:
  ErrorKind kind_ = ErrorKind::kNone;
  int code_ = 0;
  std::string message_;
};

// Drops a result on purpose. Every Status must be looked at; a call whose
// failure cannot matter, or cannot be reported where it happens, says so
// here, and `why` tells the reader which.
inline void IgnoreError(const Status& status, std::string_view why) {
  (void)status;
  (void)why;
}

// The English text of an errno value ("No space left on device") as CP437.
std::string ErrnoText(int code);

}  // namespace platform
