#include "platform/fault_injection.h"

#include <unistd.h>

#include <cstdlib>
#include <utility>

namespace platform {

namespace fault_detail {

FaultPlan* active_plan = nullptr;

int Check(FileOp op) {
  FaultPlan& plan = *active_plan;
  if ((plan.counted_mask_ & (1u << static_cast<unsigned>(op))) == 0) return 0;
  const uint64_t n = ++plan.count_;
  plan.log_.push_back(op);
  if (n == plan.crash_at_) {
    if (plan.crash_hook_) plan.crash_hook_();
    _exit(137);
  }
  int error = 0;
  if (n == plan.fail_once_at_) {
    error = plan.fail_once_error_;
  } else if (plan.fail_from_ != 0 && n >= plan.fail_from_) {
    error = plan.fail_from_error_;
  }
  if (error != 0) ++plan.injected_;
  return error;
}

}  // namespace fault_detail

const char* FileOpName(FileOp op) {
  switch (op) {
    case FileOp::kOpen: return "open";
    case FileOp::kRead: return "read";
    case FileOp::kWrite: return "write";
    case FileOp::kFlush: return "flush";
    case FileOp::kRename: return "rename";
    case FileOp::kDelete: return "delete";
    case FileOp::kClose: return "close";
    case FileOp::kTruncate: return "truncate";
    case FileOp::kLock: return "lock";
    case FileOp::kStat: return "stat";
    case FileOp::kChmod: return "chmod";
  }
  return "?";
}

FaultPlan::FaultPlan() {
  if (fault_detail::active_plan != nullptr) std::abort();  // plans do not nest
  fault_detail::active_plan = this;
}

FaultPlan::~FaultPlan() { fault_detail::active_plan = nullptr; }

void FaultPlan::FailOnce(uint64_t k, int error) {
  fail_once_at_ = k;
  fail_once_error_ = error;
}

void FaultPlan::FailFrom(uint64_t k, int error) {
  fail_from_ = k;
  fail_from_error_ = error;
}

void FaultPlan::CrashAt(uint64_t k) { crash_at_ = k; }

void FaultPlan::SetCrashHook(std::function<void()> hook) { crash_hook_ = std::move(hook); }

void FaultPlan::CountOnly(std::initializer_list<FileOp> ops) {
  counted_mask_ = 0;
  for (const FileOp op : ops) counted_mask_ |= 1u << static_cast<unsigned>(op);
}

}  // namespace platform
