// Files for the benchmarks: a temporary folder of their own (removed at the
// end), whole-file writes for laying down tables, and the physical floor of
// an operation's I/O, the time below which no implementation could go.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

class TempFolder {
 public:
  TempFolder();  // under $TMPDIR, else /tmp
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Replaces the file with these bytes (mode 0600) and flushes it. Aborts on
// failure: a benchmark on a missing table would measure nothing.
void WriteWholeFile(const std::string& path, const std::string& bytes);
uint64_t FileSize(const std::string& path);  // 0 when missing
void RemoveFile(const std::string& path);

// The I/O an operation cannot avoid: each input file read in one sequential
// pass with read(), and its output written in one pass to a new file,
// followed by one fsync when the operation must flush: rewrites of the data
// file do, and so do exports, listings and the backup copy, which replace
// their file through a work file that is flushed before it is renamed.
struct IoFloor {
  std::vector<std::string> reads;
  uint64_t write_bytes = 0;
  bool flush = false;
  // Whether the safe floor reads the written file back: a rewrite of the
  // data file checks what reached the disk, an output file does not.
  bool read_back = true;
  // The size of the file the new one replaces (the old table; 0 for an
  // output that did not exist). The safe floor renames over a file of that
  // size, laid down untimed: replacing a file frees the old one's pages and
  // blocks, which the kernel does when its last reference goes.
  uint64_t replaced_bytes = 0;
  // A second output written and flushed first, of this size: the copy a
  // replacing import keeps of the table it replaces, before it writes.
  uint64_t copy_bytes = 0;
};

// Performs the floor's I/O once, writing into `scratch` (a file in the same
// folder as the operation's output); returns the seconds it took.
double MeasureFloor(const IoFloor& floor, const std::string& scratch);

// The floor of a rewrite that keeps its safety rules, for the operations
// that flush: the floor, then the written file read back once where
// `read_back` asks (the check of what reached the disk), renamed within its
// folder over the old file where there is one, and the folder flushed, the
// second flush that makes the rename survive a crash. Only shown beside
// the floor, to tell what of a rewrite's time the disk itself takes.
double MeasureSafeFloor(const IoFloor& floor, const std::string& scratch);

// Gives the heap's freed pages back to the system (untimed, between
// iterations), so that each iteration touches fresh pages as a new session
// does rather than pages an earlier iteration faulted in.
void GiveBackFreedMemory();

// Seconds on the monotonic clock, and CPU seconds of the calling thread.
double WallSeconds();
double ThreadCpuSeconds();

}  // namespace bench
