// The help file: numbered topics of text with links between them, read whole
// and checked, so the help viewer can trust every line to fit its window and
// every link to lead somewhere.
//
// Format (plain CP437 text, lines ending in LF or CR LF):
//
//   # a comment line (only at the start of a line)
//   .topic 12 Add site         starts topic 12, titled "Add site"
//   Text lines are shown as written. A link is written {Shown text:12}: the
//   viewer shows "Shown text" and follows it to topic 12. {{ and }} stand for
//   a literal brace. A text line that starts with '.' or '#' doubles it.
//
// Every topic holds at least one line; blank lines at a topic's end are
// dropped. A shown line may be at most kColumns wide; tabs and control
// characters are faults, as are a link to a topic the file lacks, a second
// topic of the same number and text before the first topic.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "toolkit/resource/resource_file.h"

namespace tk {

// A link as the viewer shows it: line and col count from 0 within the
// topic's lines; the link covers length characters.
struct HelpLink {
  int line = 0;
  int col = 0;
  int length = 0;
  int topic = 0;
  bool operator==(const HelpLink&) const = default;
};

struct HelpTopic {
  int number = 0;
  std::string title;
  std::vector<std::string> lines;  // as shown, markup removed
  std::vector<HelpLink> links;     // in reading order
};

class HelpFile {
 public:
  // The text columns of the help window.
  static constexpr int kColumns = 75;

  static std::variant<HelpFile, ResourceError> Parse(std::string_view text,
                                                     std::string_view file_name);

  // The topic of that number, or nullptr.
  const HelpTopic* Topic(int number) const;
  // All topic numbers, ascending.
  std::vector<int> TopicNumbers() const;

 private:
  std::map<int, HelpTopic> topics_;
};

}  // namespace tk
