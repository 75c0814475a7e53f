#include "platform/status.h"

#include <cstring>
#include <optional>

#include "platform/cp437.h"

namespace platform {

Status Status::FromErrno(int code, std::string_view subject) {
  std::string message = FileNameForDisplay(subject);
  if (!message.empty()) message += ": ";
  message += ErrnoText(code);
  return Failure(ErrorKind::kSystem, code, std::move(message));
}

Status Status::Failure(ErrorKind kind, int code, std::string message) {
  Status s;
  s.kind_ = kind;
  s.code_ = code;
  s.message_ = std::move(message);
  return s;
}

std::string ErrnoText(int code) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
  // Not translated by the locale, so the message stays plain ASCII.
  const char* text = strerrordesc_np(code);
#else
  const char* text = std::strerror(code);
#endif
  if (text != nullptr) {
    if (std::optional<std::string> cp437 = Utf8ToCp437(text)) return *cp437;
  }
  return "Error " + std::to_string(code);
}

}  // namespace platform
