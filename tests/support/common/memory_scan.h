// Looks through the readable memory of a process (the test's own, or a
// program's under test when the test may read it) for a text, so that a test
// can prove no copy of a secret is left anywhere. The text is handed over
// masked (each byte XOR kMask) so that the test's own code and data hold no
// copy of it to be found.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

inline constexpr uint8_t kMask = 0x5a;

// A text written masked in the test's source: its plain bytes appear only
// where Reveal writes them.
class MaskedText {
 public:
  explicit MaskedText(std::string_view masked) : masked_(masked) {}
  size_t size() const { return masked_.size(); }
  // Writes the plain text at `to` (size() bytes).
  void Reveal(char* to) const;
  std::string_view masked() const { return masked_; }

 private:
  std::string masked_;
};

// The masked form of a plain text, for writing the constant once.
std::string Masked(std::string_view plain);

struct MemoryHit {
  uint64_t address = 0;
  std::string mapping;  // the line of /proc/PID/maps it lies in
};

// Every place in the readable mappings of `pid` (0: this process) where the
// text stands whole. *scanned receives the bytes looked at, so that a
// caller can tell a scan that read nothing from one that found nothing.
std::vector<MemoryHit> FindInMemory(pid_t pid, const MaskedText& text, uint64_t* scanned);

// The hits as lines, for a failure message (at most the first `most`).
std::string DescribeHits(const std::vector<MemoryHit>& hits, size_t most = 12);

}  // namespace testing_support
