// A test seam in front of every file-system operation of the platform layer.
// Each operation first calls CheckFault(op); a non-zero answer is an errno
// value, and the operation then fails with it without touching the file.
// Nothing is planned by default, and then the check is a single pointer test.
//
// Tests plan faults by counting operations:
//
//   platform::FaultPlan plan;           // counting starts at 0
//   RunTheOperation();                  // a dry run: plan.count() operations
//   ...
//   platform::FaultPlan plan;
//   plan.FailOnce(k, ENOSPC);           // the k-th operation it sees fails
//   RunTheOperation();                  // and must fail cleanly
//
// One plan is active at a time; it ends when the FaultPlan object goes away.
// This is the only global state of the layer: it stands for the operating
// system, which is global too.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

namespace platform {

enum class FileOp : uint8_t {
  kOpen,    // open a file or folder, start the print spooler
  kRead,    // read bytes or folder entries
  kWrite,   // write bytes
  kFlush,   // fsync
  kRename,  // rename, exchange
  kDelete,  // unlink
  kClose,
  kTruncate,  // ftruncate
  kLock,      // flock
  kStat,      // stat, fstat, lstat, readlink, realpath, getcwd, read attributes
  kChmod,     // fchmod, fchown, set an extended attribute
};
inline constexpr int kFileOpCount = 11;

const char* FileOpName(FileOp op);

// Planned as the "error" of a read, it makes the read return no bytes, as
// when the file ends early (cut or rewritten in place by another program).
inline constexpr int kReadsNothing = -1;

class FaultPlan;

namespace fault_detail {
extern FaultPlan* active_plan;
int Check(FileOp op);
}  // namespace fault_detail

// 0 when the operation may go on, else the errno it must fail with.
inline int CheckFault(FileOp op) {
  if (fault_detail::active_plan == nullptr) return 0;
  return fault_detail::Check(op);
}

class FaultPlan {
 public:
  // Becomes the active plan: nothing fails, operations are counted from 0.
  FaultPlan();
  ~FaultPlan();
  FaultPlan(const FaultPlan&) = delete;
  FaultPlan& operator=(const FaultPlan&) = delete;

  // Operation numbers count the operations seen by this plan, from 1.
  // The k-th operation fails with `error`; the ones after it succeed.
  void FailOnce(uint64_t k, int error = EIO);
  // The k-th operation and every later one fail with `error`.
  void FailFrom(uint64_t k, int error = EIO);
  // The program stops dead at the k-th operation, before performing it, as on
  // a power cut: the crash hook runs, by default _exit(137).
  void CrashAt(uint64_t k);
  void SetCrashHook(std::function<void()> hook);
  // Only these kinds of operation are counted and can fail; the others pass.
  void CountOnly(std::initializer_list<FileOp> ops);

  uint64_t count() const { return count_; }
  // The kinds of the counted operations, in order.
  const std::vector<FileOp>& log() const { return log_; }
  uint64_t faults_injected() const { return injected_; }

 private:
  friend int fault_detail::Check(FileOp op);

  uint64_t count_ = 0;
  uint64_t injected_ = 0;
  uint64_t fail_once_at_ = 0;  // 0: none
  int fail_once_error_ = 0;
  uint64_t fail_from_ = 0;  // 0: none
  int fail_from_error_ = 0;
  uint64_t crash_at_ = 0;  // 0: none
  uint32_t counted_mask_ = ~0u;
  std::function<void()> crash_hook_;
  std::vector<FileOp> log_;
};

}  // namespace platform
