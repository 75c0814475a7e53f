// A descriptor to read passphrase lines from, as a script hands them over
// with --passphrase-fd: a pipe already holding the lines, its end closed.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace testing_support {

class PassphrasePipe {
 public:
  explicit PassphrasePipe(const std::string& lines) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    read_ = fds[0];
    EXPECT_EQ(write(fds[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
    close(fds[1]);
  }
  ~PassphrasePipe() { close(read_); }
  PassphrasePipe(const PassphrasePipe&) = delete;
  PassphrasePipe& operator=(const PassphrasePipe&) = delete;
  std::string fd() const { return std::to_string(read_); }

 private:
  int read_ = -1;
};

}  // namespace testing_support
