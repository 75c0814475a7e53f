// Secure memory: contents kept across resizes, and bytes given up never
// coming back when the buffer grows again within its allocation.
#include "platform/secure_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using platform::SecureBytes;

SecureBytes Holding(const std::string& text) {
  SecureBytes bytes(text.size());
  std::memcpy(bytes.data(), text.data(), text.size());
  return bytes;
}

TEST(SecureBytesTest, ResizingKeepsTheStartAndNeverBringsBackWhatWasDropped) {
  SecureBytes bytes = Holding("secret passphrase");
  ASSERT_TRUE(bytes.Resize(6));
  EXPECT_EQ(bytes.view(), "secret");
  // Growing back within the allocation: the dropped bytes read as zeros.
  ASSERT_TRUE(bytes.Resize(10));
  EXPECT_EQ(bytes.view(), std::string("secret\0\0\0\0", 10));
  // Beyond it the bytes move, still with zeros after the kept ones.
  ASSERT_TRUE(bytes.Resize(40));
  EXPECT_EQ(bytes.view(), "secret" + std::string(34, '\0'));

  SecureBytes moved = std::move(bytes);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(moved.view().substr(0, 6), "secret");
  moved.Wipe();
  EXPECT_TRUE(moved.empty());
  ASSERT_TRUE(moved.Resize(3));
  EXPECT_EQ(moved.view(), std::string(3, '\0'));
}

TEST(SecureBytesTest, SameSecretComparesWholeContents) {
  EXPECT_TRUE(platform::SameSecret(Holding("abc"), Holding("abc")));
  EXPECT_FALSE(platform::SameSecret(Holding("abc"), Holding("abd")));
  EXPECT_FALSE(platform::SameSecret(Holding("abc"), Holding("abcd")));
  EXPECT_TRUE(platform::SameSecret(SecureBytes(), SecureBytes()));
}

}  // namespace
