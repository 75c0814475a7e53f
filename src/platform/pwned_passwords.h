// A downloaded Pwned Passwords file, asked offline: the SHA-1 hashes of
// breached passwords in ascending order, one "HASH:COUNT" a line (40 hex
// digits, upper case as published, lines ending in LF or CR LF), often
// tens of gigabytes. A lookup is a binary search over the file's bytes: it
// reads a few hundred bytes around each midpoint with pread, moves on to
// the line that starts after it, and scans the last few kilobytes; it never
// reads the file whole and sends nothing anywhere.
//
// The answer is never a guess: a file that cannot be opened, does not end
// with a whole line, holds a line that is not "HASH:COUNT", or shows a
// probe out of order (not sorted by hash) gives an error text, and every
// lookup after an error gives it again.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/secure_memory.h"

namespace platform {

inline constexpr size_t kSha1HexLength = 40;

// Makes SHA-1 digests (Nettle) as 40 upper-case hex digits, with its state
// in locked memory that is wiped when the hasher goes. Made once and used
// for many passwords, since locked memory is slow to get.
class PasswordHasher {
 public:
  PasswordHasher();
  // Writes the digest of `password` into out[0 .. 40); false when the
  // hasher has no memory.
  bool HexDigest(std::string_view password, uint8_t* out);

 private:
  SecureBytes scratch_;
};

class PwnedPasswordsFile {
 public:
  PwnedPasswordsFile() = default;
  ~PwnedPasswordsFile();
  PwnedPasswordsFile(const PwnedPasswordsFile&) = delete;
  PwnedPasswordsFile& operator=(const PwnedPasswordsFile&) = delete;

  // Opens the file and checks its first and last lines; false with
  // error() set when it cannot be used.
  bool Open(const std::string& path);

  // How many times the hash (40 hex digits, upper case) was seen in
  // breaches: 0 when the file does not hold it, nothing when the file
  // proves unusable (error() says why).
  std::optional<uint64_t> Count(std::string_view hex_hash);

  // The file's name and what is wrong with it; reason() without the name.
  const std::string& error() const { return error_; }
  const std::string& reason() const { return reason_; }

 private:
  struct Line {
    std::array<uint8_t, kSha1HexLength> hash{};
    uint64_t count = 0;
    uint64_t end = 0;  // offset just after its line end
  };
  // A probe at `mid`: the first line that starts after it; none when mid
  // lies in the last line.
  struct Probe {
    bool has_line = false;
    uint64_t start = 0;
    Line line;
  };

  bool Fail(std::string what);
  // The line starting at `start`, read or in a buffer of `avail` bytes from
  // there; false (error set) when it is not one.
  bool ReadLineAt(uint64_t start, Line* line);
  bool ParseLine(const uint8_t* buffer, size_t avail, uint64_t start, Line* line);
  // Up to `want` bytes from `at`, as many as the file holds there.
  bool ReadAt(uint64_t at, size_t want, uint8_t* buffer);
  bool ProbeAfter(uint64_t mid, Probe* probe);

  std::string name_;
  int fd_ = -1;
  uint64_t size_ = 0;
  std::string error_;
  std::string reason_;
  // The first levels of every search probe the same midpoints: kept, so
  // that a report over many passwords reads each of them once.
  std::unordered_map<uint64_t, Probe> probes_;
};

}  // namespace platform
