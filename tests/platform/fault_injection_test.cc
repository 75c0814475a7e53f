#include "platform/fault_injection.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/text_files.h"
#include "support/common/temp_dir.h"

namespace platform {
namespace {

using testing_support::Exists;
using testing_support::TempDir;
using testing_support::WriteBytes;

TEST(FaultInjectionTest, NothingFailsWithoutAPlan) {
  for (int i = 0; i < 100; ++i) EXPECT_EQ(CheckFault(FileOp::kWrite), 0);
}

TEST(FaultInjectionTest, CountsAndLogsOperations) {
  FaultPlan plan;
  EXPECT_EQ(plan.count(), 0u);
  CheckFault(FileOp::kOpen);
  CheckFault(FileOp::kWrite);
  CheckFault(FileOp::kClose);
  EXPECT_EQ(plan.count(), 3u);
  EXPECT_EQ(plan.log(), (std::vector<FileOp>{FileOp::kOpen, FileOp::kWrite, FileOp::kClose}));
  EXPECT_EQ(plan.faults_injected(), 0u);
}

TEST(FaultInjectionTest, FailOnceFailsOnlyTheKthOperation) {
  FaultPlan plan;
  plan.FailOnce(2, ENOSPC);
  EXPECT_EQ(CheckFault(FileOp::kWrite), 0);
  EXPECT_EQ(CheckFault(FileOp::kWrite), ENOSPC);
  EXPECT_EQ(CheckFault(FileOp::kWrite), 0);
  EXPECT_EQ(plan.faults_injected(), 1u);
}

TEST(FaultInjectionTest, FailFromFailsEveryLaterOperation) {
  FaultPlan plan;
  plan.FailFrom(2);
  EXPECT_EQ(CheckFault(FileOp::kRead), 0);
  EXPECT_EQ(CheckFault(FileOp::kRead), EIO);
  EXPECT_EQ(CheckFault(FileOp::kFlush), EIO);
  EXPECT_EQ(plan.faults_injected(), 2u);
}

TEST(FaultInjectionTest, CountOnlyLetsOtherOperationsPass) {
  FaultPlan plan;
  plan.CountOnly({FileOp::kWrite, FileOp::kFlush});
  plan.FailOnce(1, EIO);
  EXPECT_EQ(CheckFault(FileOp::kOpen), 0);
  EXPECT_EQ(CheckFault(FileOp::kWrite), EIO);
  EXPECT_EQ(CheckFault(FileOp::kClose), 0);
  EXPECT_EQ(plan.count(), 1u);
}

TEST(FaultInjectionTest, PlanEndsWithItsObject) {
  {
    FaultPlan plan;
    plan.FailFrom(1);
    EXPECT_EQ(CheckFault(FileOp::kOpen), EIO);
  }
  EXPECT_EQ(CheckFault(FileOp::kOpen), 0);
}

TEST(FaultInjectionDeathTest, CrashStopsTheProcess) {
  EXPECT_EXIT(
      {
        FaultPlan plan;
        plan.SetCrashHook([] { std::fputs("power cut", stderr); });
        plan.CrashAt(2);
        CheckFault(FileOp::kWrite);
        CheckFault(FileOp::kWrite);
        std::fputs("still running", stderr);
      },
      testing::ExitedWithCode(137), "power cut");
}

TEST(FaultInjectionTest, AFailedOperationLeavesTheFileAlone) {
  TempDir dir;
  const std::string file = dir.File("keep.txt");
  WriteBytes(file, "data");
  {
    FaultPlan plan;
    plan.FailOnce(1, EIO);
    const Status s = DeleteFile(file);
    EXPECT_EQ(s.code(), EIO);
    EXPECT_EQ(plan.log(), std::vector<FileOp>{FileOp::kDelete});
  }
  EXPECT_TRUE(Exists(file));
  EXPECT_TRUE(DeleteFile(file).ok());
  EXPECT_FALSE(Exists(file));
}

TEST(FileOpNameTest, NamesEveryOperation) {
  for (int op = 0; op < kFileOpCount; ++op) {
    EXPECT_STRNE(FileOpName(static_cast<FileOp>(op)), "?") << op;
  }
}

}  // namespace
}  // namespace platform
