#include "platform/pwned_passwords.h"

#include <fcntl.h>
#include <nettle/sha1.h>
#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "platform/cp437.h"
#include "platform/sys_io.h"

namespace platform {

namespace {

// "HASH:COUNT\r\n" with a count of up to 20 digits, with room to spare.
constexpr size_t kMaxLine = 72;
// Below this many bytes between the bounds the search reads them in one go.
constexpr uint64_t kScanWindow = 4096;
// Probes at the first levels of the search are kept (at most 2^16 of them).
constexpr int kKeptLevels = 16;

constexpr char kHex[] = "0123456789ABCDEF";

// The SHA-1 state and digest, kept together in locked memory; the size is a
// multiple of 16 so that the allocation (placed against a guard page) is
// aligned for the state.
struct HashScratch {
  sha1_ctx context;
  uint8_t digest[SHA1_DIGEST_SIZE];
};
constexpr size_t kScratchSize = (sizeof(HashScratch) + 15) / 16 * 16;

int HexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

PasswordHasher::PasswordHasher() : scratch_(kScratchSize) {}

bool PasswordHasher::HexDigest(std::string_view password, uint8_t* out) {
  if (scratch_.size() < kScratchSize) return false;
  auto* s = new (scratch_.data()) HashScratch;
  sha1_init(&s->context);
  sha1_update(&s->context, password.size(), reinterpret_cast<const uint8_t*>(password.data()));
  sha1_digest(&s->context, SHA1_DIGEST_SIZE, s->digest);
  for (size_t i = 0; i < SHA1_DIGEST_SIZE; ++i) {
    out[2 * i] = static_cast<uint8_t>(kHex[s->digest[i] >> 4]);
    out[2 * i + 1] = static_cast<uint8_t>(kHex[s->digest[i] & 15]);
  }
  sodium_memzero(scratch_.data(), scratch_.size());
  return true;
}

PwnedPasswordsFile::~PwnedPasswordsFile() {
  if (fd_ >= 0) sys::Close(fd_);
}

bool PwnedPasswordsFile::Fail(std::string what) {
  if (!error_.empty()) return false;
  reason_ = std::move(what);
  error_ = FileNameForDisplay(name_) + " " + reason_;
  return false;
}

bool PwnedPasswordsFile::Open(const std::string& path) {
  name_ = path;
  fd_ = sys::Open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) return Fail(std::string("cannot be opened: ") + std::strerror(errno));
  struct stat st {};
  if (sys::Fstat(fd_, &st) != 0)
    return Fail(std::string("cannot be read: ") + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return Fail("is not a file");
  size_ = static_cast<uint64_t>(st.st_size);
  if (size_ == 0) return Fail("is empty");
  // The last line must be whole: a download cut short ends inside one.
  uint8_t tail[kMaxLine + 1];
  const uint64_t tail_at = size_ > sizeof tail ? size_ - sizeof tail : 0;
  const auto got = static_cast<ptrdiff_t>(size_ - tail_at);
  if (!ReadAt(tail_at, sizeof tail, tail)) return false;
  if (tail[got - 1] != '\n') return Fail("ends in the middle of a line (cut short?)");
  Line first;
  if (!ReadLineAt(0, &first)) return false;
  const uint8_t* before = tail + got - 1;
  const uint8_t* begin = before;
  while (begin > tail && begin[-1] != '\n') --begin;
  if (begin == tail && tail_at > 0) return Fail("has a line that is not HASH:COUNT");
  Line last;
  return ReadLineAt(tail_at + static_cast<uint64_t>(begin - tail), &last);
}

bool PwnedPasswordsFile::ParseLine(const uint8_t* buffer, size_t avail, uint64_t start,
                                   Line* line) {
  const auto* end =
      static_cast<const uint8_t*>(std::memchr(buffer, '\n', std::min(avail, kMaxLine)));
  const auto bad = [this] { return Fail("has a line that is not HASH:COUNT"); };
  if (!end) return bad();
  size_t length = static_cast<size_t>(end - buffer);
  if (length > 0 && buffer[length - 1] == '\r') --length;
  if (length < kSha1HexLength + 2 || buffer[kSha1HexLength] != ':') return bad();
  for (size_t i = 0; i < kSha1HexLength; ++i) {
    const int v = HexValue(buffer[i]);
    if (v < 0) return bad();
    line->hash[i] = static_cast<uint8_t>(kHex[v]);
  }
  uint64_t count = 0;
  for (size_t i = kSha1HexLength + 1; i < length; ++i) {
    if (buffer[i] < '0' || buffer[i] > '9' || count > UINT64_MAX / 10 - 1) return bad();
    count = count * 10 + (buffer[i] - '0');
  }
  line->count = count;
  line->end = start + static_cast<uint64_t>(end - buffer) + 1;
  return true;
}

bool PwnedPasswordsFile::ReadAt(uint64_t at, size_t want, uint8_t* buffer) {
  want = static_cast<size_t>(std::min<uint64_t>(want, size_ - at));
  const ssize_t got = sys::ReadFullAt(fd_, buffer, want, at);
  if (got == static_cast<ssize_t>(want)) return true;
  if (got >= 0) return Fail("became shorter while it was read");
  return Fail(std::string("cannot be read: ") + std::strerror(errno));
}

bool PwnedPasswordsFile::ReadLineAt(uint64_t start, Line* line) {
  uint8_t buffer[kMaxLine];
  if (!ReadAt(start, kMaxLine, buffer)) return false;
  return ParseLine(buffer, static_cast<size_t>(std::min<uint64_t>(kMaxLine, size_ - start)), start,
                   line);
}

bool PwnedPasswordsFile::ProbeAfter(uint64_t mid, Probe* probe) {
  // One read holds the rest of the line at mid and the whole next line.
  uint8_t buffer[2 * kMaxLine];
  const size_t avail = static_cast<size_t>(std::min<uint64_t>(sizeof buffer, size_ - mid));
  if (!ReadAt(mid, sizeof buffer, buffer)) return false;
  const auto* end =
      static_cast<const uint8_t*>(std::memchr(buffer, '\n', std::min(avail, kMaxLine)));
  if (!end) return Fail("has a line that is not HASH:COUNT");
  const size_t next = static_cast<size_t>(end - buffer) + 1;
  probe->start = mid + next;
  probe->has_line = probe->start < size_;
  if (!probe->has_line) return true;
  if (avail - next >= kMaxLine || mid + avail == size_) {
    return ParseLine(buffer + next, avail - next, probe->start, &probe->line);
  }
  return ReadLineAt(probe->start, &probe->line);
}

std::optional<uint64_t> PwnedPasswordsFile::Count(std::string_view hex_hash) {
  if (!error_.empty() || fd_ < 0 || hex_hash.size() != kSha1HexLength) {
    Fail("cannot be searched");
    return std::nullopt;
  }
  const auto* target = reinterpret_cast<const uint8_t*>(hex_hash.data());
  const auto compare = [target](const Line& line) {
    return std::memcmp(line.hash.data(), target, kSha1HexLength);
  };
  // Line starts lie in [lo, hi); lo is always one. The hashes met at the
  // bounds must stay in order with every later probe.
  uint64_t lo = 0;
  uint64_t hi = size_;
  const Line* below = nullptr;
  const Line* above = nullptr;
  Line below_line;
  Line above_line;
  const auto in_order = [&](const Line& line) {
    return (!below || std::memcmp(below->hash.data(), line.hash.data(), kSha1HexLength) < 0) &&
           (!above || std::memcmp(line.hash.data(), above->hash.data(), kSha1HexLength) < 0);
  };
  for (int level = 0; hi - lo > kScanWindow; ++level) {
    const uint64_t mid = lo + (hi - lo) / 2;
    Probe fresh;
    const Probe* probe = &fresh;
    if (level < kKeptLevels) {
      const auto kept = probes_.find(mid);
      if (kept != probes_.end()) {
        probe = &kept->second;
      } else {
        if (!ProbeAfter(mid, &fresh)) return std::nullopt;
        probe = &probes_.emplace(mid, fresh).first->second;
      }
    } else if (!ProbeAfter(mid, &fresh)) {
      return std::nullopt;
    }
    if (!probe->has_line || probe->start >= hi) {
      hi = mid + 1;  // no line starts in (mid, hi)
      continue;
    }
    if (!in_order(probe->line)) {
      Fail("is not sorted by hash");
      return std::nullopt;
    }
    const int order = compare(probe->line);
    if (order == 0) return probe->line.count;
    if (order < 0) {
      lo = probe->line.end;
      below_line = probe->line;
      below = &below_line;
    } else {
      hi = probe->start;
      above_line = probe->line;
      above = &above_line;
    }
  }
  // The few lines left, read in one go and taken one after another.
  std::vector<uint8_t> window(static_cast<size_t>(hi - lo) + kMaxLine);
  if (!ReadAt(lo, window.size(), window.data())) return std::nullopt;
  const uint64_t window_end = std::min<uint64_t>(size_, lo + window.size());
  for (uint64_t at = lo; at < hi && at < size_;) {
    Line line;
    const size_t offset = static_cast<size_t>(at - lo);
    if (!ParseLine(window.data() + offset, static_cast<size_t>(window_end - at), at, &line)) {
      return std::nullopt;
    }
    if (!in_order(line)) {
      Fail("is not sorted by hash");
      return std::nullopt;
    }
    const int order = compare(line);
    if (order == 0) return line.count;
    if (order > 0) return 0;
    below_line = line;
    below = &below_line;
    at = line.end;
  }
  return 0;
}

}  // namespace platform
