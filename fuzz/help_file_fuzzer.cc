// The help reader over arbitrary text. The viewer trusts an accepted file:
// every line fits its window and holds no control character, every link
// lies on its line and leads to a topic that exists.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz_check.h"
#include "toolkit/resource/help_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = tk::HelpFile::Parse(text, "FUZZ.HLP");
  if (const auto* error = std::get_if<tk::ResourceError>(&parsed)) {
    size_t lines = 1;
    for (const char c : text) lines += c == '\n';
    FUZZ_CHECK(error->line >= 0 && static_cast<size_t>(error->line) <= lines);
    FUZZ_CHECK(!error->fault.empty());
    return 0;
  }
  const tk::HelpFile& help = std::get<tk::HelpFile>(parsed);
  const auto numbers = help.TopicNumbers();
  FUZZ_CHECK(!numbers.empty());
  int previous = 0;
  bool first = true;
  for (const int number : numbers) {
    FUZZ_CHECK(first || number > previous);
    first = false;
    previous = number;
    const tk::HelpTopic* topic = help.Topic(number);
    FUZZ_CHECK(topic != nullptr && topic->number == number);
    FUZZ_CHECK(!topic->title.empty());
    FUZZ_CHECK(static_cast<int>(topic->title.size()) <= tk::HelpFile::kColumns);
    FUZZ_CHECK(!topic->lines.empty());
    for (const std::string& line : topic->lines) {
      FUZZ_CHECK(static_cast<int>(line.size()) <= tk::HelpFile::kColumns);
      for (const char c : line) {
        const auto byte = static_cast<uint8_t>(c);
        FUZZ_CHECK(byte >= 0x20 && byte != 0x7F);
      }
    }
    for (const tk::HelpLink& link : topic->links) {
      FUZZ_CHECK(help.Topic(link.topic) != nullptr);
      FUZZ_CHECK(link.line >= 0 && link.line < static_cast<int>(topic->lines.size()));
      const std::string& line = topic->lines[static_cast<size_t>(link.line)];
      FUZZ_CHECK(link.col >= 0 && link.length >= 1);
      FUZZ_CHECK(link.col + link.length <= static_cast<int>(line.size()));
    }
  }
  return 0;
}
