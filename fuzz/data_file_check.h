// The checks of a data file of arbitrary bytes and length, shared by the
// two data-file fuzz targets: the file is opened, read record by record and
// sorted, as the program does with whatever file the user names. The record
// count must follow the rounding rule, every record must read back as the
// file holds it (a short last record padded with spaces), a file beyond
// 32,767 records must be refused and left alone, and the sort must leave
// exactly the same records in ascending order, or the file untouched. A file
// that starts with the encrypted file's magic is not records: opening it as
// a table must be refused as encrypted and leave it alone. In no case may the
// file go missing or stay locked.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "platform/atomic_replace.h"
#include "platform/record_file.h"
#include "platform/sealed_file.h"
#include "sites/data_file.h"
#include "sites/site_record.h"
#include "sites/site_state.h"
#include "sites/sort_command.h"

namespace data_file_check {

constexpr uint64_t kRecord = 192;
constexpr uint64_t kMaxRecords = 32767;
constexpr uint64_t kSampledAbove = 1000;

// A folder of our own for the whole run, in memory when the system has one
// (the sort flushes its work file to the disk every time), removed at exit.
inline std::string Folder() {
  static char folder[512] = "";
  if (folder[0] == '\0') {
    std::string base = "/tmp";
    if (const char* tmp = getenv("TMPDIR"); tmp && *tmp) base = tmp;
    if (access("/dev/shm", W_OK) == 0) base = "/dev/shm";
    const std::string pattern = base + "/lv-fuzz-XXXXXX";
    FUZZ_CHECK(pattern.size() < sizeof folder);
    std::memcpy(folder, pattern.c_str(), pattern.size() + 1);
    FUZZ_CHECK(mkdtemp(folder) != nullptr);
    std::atexit([] { rmdir(folder); });
  }
  return folder;
}

inline std::string ReadFile(const std::string& path, bool* exists) {
  std::string bytes;
  const int fd = open(path.c_str(), O_RDONLY);
  *exists = fd >= 0;
  if (fd < 0) return bytes;
  char buffer[65536];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<size_t>(n));
  close(fd);
  return bytes;
}

inline void WriteFile(const std::string& path, std::string_view bytes, uint64_t length) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  FUZZ_CHECK(ftruncate(fd, static_cast<off_t>(length)) == 0);
  close(fd);
}

// The rule written out on its own: the length over 192 to the nearest
// whole number, an exact half to the even neighbour.
inline uint64_t ExpectedCount(uint64_t length) {
  const uint64_t whole = length / kRecord;
  const uint64_t rest = length % kRecord;
  if (rest * 2 > kRecord || (rest * 2 == kRecord && whole % 2 == 1)) return whole + 1;
  return whole;
}

// The table as the program must see it: records 1..count, a short last
// record padded with spaces, bytes past the last counted record left out.
inline std::string PaddedTable(std::string_view file, uint64_t count) {
  std::string table(file.substr(0, std::min<uint64_t>(file.size(), count * kRecord)));
  table.resize(count * kRecord, ' ');
  return table;
}

inline std::string_view RecordAt(std::string_view table, uint64_t n) {
  return table.substr((n - 1) * kRecord, kRecord);
}

inline bool IsLocked(const std::string& path) {
  platform::RecordFile probe;
  return !probe.Open(path).ok();
}

// The file: `head`, then zero bytes up to `length` (never shorter than the
// head).
inline void CheckDataFile(std::string_view head, uint64_t length) {
  length = std::max<uint64_t>(length, head.size());
  std::string file(head);
  file.resize(length, '\0');

  const std::string path = Folder() + "/FUZZ.DAT";
  WriteFile(path, head, length);

  const uint64_t expected = ExpectedCount(length);
  {
    sites::SiteState state;
    state.data_file_name = path;
    const bool sealed = platform::FileLooksSealed(path);
    const bool long_layout = sites::DataFileIsLong(path);
    const platform::Status opened = sites::ReopenDataFile(state);
    // Refused: encrypted, in the long-field layout, or beyond the limit.
    if (sealed || long_layout || expected > kMaxRecords) {
      FUZZ_CHECK(!opened.ok());
      if (sealed) FUZZ_CHECK(opened.kind() == platform::ErrorKind::kSealed);
      if (long_layout) FUZZ_CHECK(opened.kind() == platform::ErrorKind::kRefused);
      FUZZ_CHECK(!state.data_file->is_open());
      FUZZ_CHECK(state.record_count == 0);
      bool exists = false;
      FUZZ_CHECK(ReadFile(path, &exists) == file && exists);
      FUZZ_CHECK(!IsLocked(path));
      return;
    }
    FUZZ_CHECK(opened.ok());
    FUZZ_CHECK(static_cast<uint64_t>(state.record_count) == expected);
    FUZZ_CHECK(static_cast<uint64_t>(state.marks.count()) == expected);
    FUZZ_CHECK(IsLocked(path));

    const std::string table = PaddedTable(file, expected);
    std::vector<std::string_view> records;
    for (uint64_t n = 1; n <= expected; ++n) {
      records.push_back(RecordAt(table, n));
      // A large file is read at its two ends only, which is where the
      // input's bytes and its padding lie; reading all of it every run
      // would slow the fuzzing down to a crawl.
      if (expected > kSampledAbove && n > 2 && n + 2 <= expected) continue;
      state.record_buffer.bytes.fill('?');
      sites::ReadRecord(state, static_cast<int>(n));
      FUZZ_CHECK(std::memcmp(state.record_buffer.bytes.data(), records.back().data(), kRecord) ==
                 0);
    }

    FUZZ_CHECK(sites::SortDataFile(state).ok());
    FUZZ_CHECK(state.data_file->is_open());
    FUZZ_CHECK(static_cast<uint64_t>(state.record_count) == expected);
    bool exists = false;
    const std::string after = ReadFile(path, &exists);
    FUZZ_CHECK(exists);
    if (after != file) {
      // Rewritten: the same records, whole, in order.
      std::sort(records.begin(), records.end());
      FUZZ_CHECK(after.size() == expected * kRecord);
      for (uint64_t n = 1; n <= expected; ++n) FUZZ_CHECK(RecordAt(after, n) == records[n - 1]);
    } else if (expected > 0) {
      // Left alone: only a whole table already in order may be.
      FUZZ_CHECK(file.size() == expected * kRecord);
      FUZZ_CHECK(std::is_sorted(records.begin(), records.end()));
    }
    bool work_left = false;
    ReadFile(Folder() + "/" + platform::kWorkFileName, &work_left);
    FUZZ_CHECK(!work_left);
    sites::CloseDataFile(state);
    FUZZ_CHECK(!IsLocked(path));
  }
  unlink(path.c_str());
}

}  // namespace data_file_check
