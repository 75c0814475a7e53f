#include "bench/bench_files.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace bench {

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "linkvlt_bench: %s: %s\n", what.c_str(), std::strerror(errno));
  std::abort();
}

// One buffer for every floor's output, grown as needed and touched once, so
// the floor pays for no allocation or page fault.
std::vector<char>& FloorBuffer(size_t size) {
  static std::vector<char> buffer;
  if (buffer.size() < size) buffer.resize(size, 'x');
  return buffer;
}

// Reads go through a 1 MiB buffer that stays in the cache, which is faster
// than one read() into a buffer the size of the file: the floor is the lower.
void ReadAll(const std::string& path) {
  static std::array<char, 1 << 20> buffer;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("open " + path);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) Fail("read " + path);
    if (n == 0) break;
  }
  ::close(fd);
}

void WriteAll(const std::string& path, uint64_t bytes, bool flush) {
  ::unlink(path.c_str());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) Fail("create " + path);
  const std::vector<char>& buffer = FloorBuffer(static_cast<size_t>(bytes));
  uint64_t done = 0;
  while (done < bytes) {
    const ssize_t n = ::write(fd, buffer.data() + done, static_cast<size_t>(bytes - done));
    if (n < 0) Fail("write " + path);
    done += static_cast<uint64_t>(n);
  }
  if (flush && ::fsync(fd) != 0) Fail("fsync " + path);
  ::close(fd);
}

}  // namespace

TempFolder::TempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/linkvlt-bench-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp " + pattern);
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  ::unlink(path.c_str());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) Fail("create " + path);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) Fail("write " + path);
    done += static_cast<size_t>(n);
  }
  // On the disk before the benchmark starts, so that the operation's own
  // flush does not pay for writing back what the set-up left dirty.
  if (::fsync(fd) != 0) Fail("fsync " + path);
  ::close(fd);
}

uint64_t FileSize(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

double MeasureFloor(const IoFloor& floor, const std::string& scratch) {
  const std::string copy = scratch + ".COPY";
  const double start = WallSeconds();
  for (const std::string& path : floor.reads) ReadAll(path);
  if (floor.copy_bytes > 0) WriteAll(copy, floor.copy_bytes, true);
  if (floor.write_bytes > 0 || floor.flush) WriteAll(scratch, floor.write_bytes, floor.flush);
  const double seconds = WallSeconds() - start;
  ::unlink(scratch.c_str());
  ::unlink(copy.c_str());
  return seconds;
}

double MeasureSafeFloor(const IoFloor& floor, const std::string& scratch) {
  const std::string renamed = scratch + ".NEW";
  const std::string folder = scratch.substr(0, scratch.rfind('/'));
  if (floor.replaced_bytes > 0) WriteAll(renamed, floor.replaced_bytes, true);
  const std::string copy = scratch + ".COPY";
  const double start = WallSeconds();
  for (const std::string& path : floor.reads) ReadAll(path);
  if (floor.copy_bytes > 0) {
    // An output: flushed, renamed into place and its folder flushed.
    WriteAll(copy, floor.copy_bytes, true);
    if (::rename(copy.c_str(), (copy + ".KEPT").c_str()) != 0) Fail("rename " + copy);
    const int copy_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy_fd < 0 || ::fsync(copy_fd) != 0) Fail("fsync " + folder);
    ::close(copy_fd);
  }
  WriteAll(scratch, floor.write_bytes, true);
  if (floor.read_back) ReadAll(scratch);
  if (::rename(scratch.c_str(), renamed.c_str()) != 0) Fail("rename " + scratch);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) Fail("fsync " + folder);
  ::close(fd);
  const double seconds = WallSeconds() - start;
  ::unlink(renamed.c_str());
  ::unlink((copy + ".KEPT").c_str());
  return seconds;
}

void GiveBackFreedMemory() { malloc_trim(0); }

double WallSeconds() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double ThreadCpuSeconds() {
  timespec ts;
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

}  // namespace bench
