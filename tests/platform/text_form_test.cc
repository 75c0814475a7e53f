#include "platform/text_form.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace {

TEST(TextFormTest, DosStaysUtf8GetsLfAndGlyphs) {
  const std::string dos = "caf\x82\r\n\x01 a\rb\r\n\r\n";
  EXPECT_EQ(InTextForm(dos, TextForm::kDos), dos);
  EXPECT_EQ(InTextForm(dos, TextForm::kUtf8),
            "caf\xC3\xA9\n\xE2\x98\xBA a\xE2\x99\xAA"
            "b\n\n")
      << "a lone CR is a byte like any other: its picture";
}

// Collects what reaches the file.
class Collector : public OutputStream {
 public:
  explicit Collector(std::string* into) : into_(into) {}
  Status Write(std::string_view bytes) override {
    *into_ += bytes;
    return Status();
  }
  Status Close() override { return Status(); }

 private:
  std::string* into_;
};

TEST(TextFormTest, StreamJoinsALineEndSplitBetweenWrites) {
  const std::vector<std::vector<std::string>> splits = {
      {"a\r", "\nb\r\n"}, {"a\r", "", "\nb\r", "\n"}, {"a\r\nb\r\n"}};
  for (const auto& pieces : splits) {
    std::string file;
    auto out = InTextForm(std::make_unique<Collector>(&file), TextForm::kUtf8);
    for (const std::string& piece : pieces) ASSERT_TRUE(out->Write(piece).ok());
    ASSERT_TRUE(out->Close().ok());
    EXPECT_EQ(file, "a\nb\n") << pieces.size() << " pieces";
  }
  std::string file;
  auto out = InTextForm(std::make_unique<Collector>(&file), TextForm::kUtf8);
  (void)out->Write("a\r");
  (void)out->Write("b\r");
  (void)out->Close();
  EXPECT_EQ(file,
            "a\xE2\x99\xAA"
            "b\xE2\x99\xAA")
      << "a held CR without LF is still written";
}

TEST(TextFormTest, DosStreamIsTheStreamItself) {
  std::string file;
  auto inner = std::make_unique<Collector>(&file);
  OutputStream* raw = inner.get();
  EXPECT_EQ(InTextForm(std::move(inner), TextForm::kDos).get(), raw);
}

}  // namespace
}  // namespace platform
