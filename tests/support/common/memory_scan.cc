#include "support/common/memory_scan.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace testing_support {

void MaskedText::Reveal(char* to) const {
  for (size_t i = 0; i < masked_.size(); ++i) {
    to[i] = static_cast<char>(static_cast<uint8_t>(masked_[i]) ^ kMask);
  }
}

std::string Masked(std::string_view plain) {
  std::string masked(plain);
  for (char& c : masked) c = static_cast<char>(static_cast<uint8_t>(c) ^ kMask);
  return masked;
}

namespace {

constexpr size_t kChunk = 1 << 20;

// Compares without ever making the plain text: each byte is masked first.
bool MatchesAt(const uint8_t* at, std::string_view masked) {
  for (size_t i = 0; i < masked.size(); ++i) {
    if ((at[i] ^ kMask) != static_cast<uint8_t>(masked[i])) return false;
  }
  return true;
}

}  // namespace

std::vector<MemoryHit> FindInMemory(pid_t pid, const MaskedText& text, uint64_t* scanned) {
  *scanned = 0;
  std::vector<MemoryHit> hits;
  const std::string proc = pid == 0 ? "/proc/self" : "/proc/" + std::to_string(pid);
  // Outside every heap and kept out of the scan: what it reads stays here.
  const size_t overlap = text.size();
  void* mapped =
      mmap(nullptr, kChunk + overlap, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return hits;
  auto* buffer = static_cast<uint8_t*>(mapped);
  const auto own_start = reinterpret_cast<uint64_t>(mapped);
  const uint64_t own_end = own_start + kChunk + overlap;
  const int mem = open((proc + "/mem").c_str(), O_RDONLY);
  std::ifstream maps(proc + "/maps");
  std::string line;
  const uint8_t first = static_cast<uint8_t>(text.masked()[0]) ^ kMask;
  while (mem >= 0 && std::getline(maps, line)) {
    unsigned long long start = 0, end = 0;
    char perms[5] = {};
    if (std::sscanf(line.c_str(), "%llx-%llx %4s", &start, &end, perms) != 3) continue;
    if (perms[0] != 'r' || line.find("[vvar") != std::string::npos ||
        line.find("[vsyscall]") != std::string::npos) {
      continue;
    }
    if (pid == 0 && start < own_end && end > own_start) continue;
    for (uint64_t at = start; at < end; at += kChunk) {
      const size_t want = static_cast<size_t>(std::min<uint64_t>(kChunk + overlap, end - at));
      const ssize_t got = pread(mem, buffer, want, static_cast<off_t>(at));
      if (got <= 0) break;
      *scanned += static_cast<uint64_t>(std::min<ssize_t>(got, kChunk));
      const size_t n = static_cast<size_t>(got);
      for (size_t i = 0; i + text.size() <= n && i < kChunk; ++i) {
        if (buffer[i] == first && MatchesAt(buffer + i, text.masked())) {
          hits.push_back({at + i, line});
        }
      }
    }
  }
  if (mem >= 0) close(mem);
  explicit_bzero(buffer, kChunk + overlap);
  munmap(mapped, kChunk + overlap);
  return hits;
}

std::string DescribeHits(const std::vector<MemoryHit>& hits, size_t most) {
  std::ostringstream out;
  out << hits.size() << " copies\n";
  for (size_t i = 0; i < hits.size() && i < most; ++i) {
    out << std::hex << hits[i].address << std::dec << " in " << hits[i].mapping << "\n";
  }
  return out.str();
}

}  // namespace testing_support
