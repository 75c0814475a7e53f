#include "platform/status.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace platform {
namespace {

TEST(StatusTest, DefaultIsSuccess) {
  const Status s;
  EXPECT_TRUE(s.ok());
  EXPECT_EQ(s.kind(), ErrorKind::kNone);
  EXPECT_EQ(s.code(), 0);
  EXPECT_EQ(s.message(), "");
}

TEST(StatusTest, ErrnoFailuresNameTheSubjectAndTheError) {
  const Status s = Status::FromErrno(ENOENT, "sites.dat");
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.kind(), ErrorKind::kSystem);
  EXPECT_EQ(s.code(), ENOENT);
  EXPECT_EQ(s.message(), "sites.dat: No such file or directory");
  EXPECT_EQ(Status::FromErrno(ENOSPC, "").message(), "No space left on device");
}

TEST(StatusTest, OtherFailuresKeepTheirMessage) {
  const Status s = Status::Failure(ErrorKind::kInUse, EWOULDBLOCK, "busy");
  EXPECT_FALSE(s.ok());
  EXPECT_EQ(s.kind(), ErrorKind::kInUse);
  EXPECT_EQ(s.message(), "busy");
}

TEST(StatusTest, ErrnoTextIsEnglish) {
  EXPECT_EQ(ErrnoText(EIO), "Input/output error");
  EXPECT_EQ(ErrnoText(EACCES), "Permission denied");
  EXPECT_EQ(ErrnoText(999999), "Error 999999");
}

}  // namespace
}  // namespace platform
