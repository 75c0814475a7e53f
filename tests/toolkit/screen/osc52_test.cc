// The clipboard sequence: base64 by the standard's own examples, and the
// sequence around it.
#include "toolkit/screen/osc52.h"

#include <gtest/gtest.h>

namespace tk {
namespace {

TEST(Osc52Test, Base64OfTheStandardExamples) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Base64(in), out) << in;
  EXPECT_EQ(Base64(std::string_view("\xff\xfe\x00", 3)), "//4A") << "high bytes and NUL";
}

TEST(Osc52Test, SequenceNamesTheClipboardAndEndsWithStringTerminator) {
  EXPECT_EQ(Osc52Sequence("caf\xc3\xa9"), "\x1b]52;c;Y2Fmw6k=\x1b\\");
  EXPECT_EQ(Osc52Sequence(""), "\x1b]52;c;\x1b\\");
}

}  // namespace
}  // namespace tk
