/*
 * Parses help markup into numbered topics in one pass, then checks the links. Each line goes
 * through Line, which drops comments and passes the rest to Directive, which opens a topic, or to
 * Text, which fills it. FinishTopic closes a topic when the next one starts and once more after
 * the last line. A link may point forward, so its target is looked up only when all topics are in.
 * Faults travel up as false, with the details kept in error_.
 */
#include "toolkit/resource/help_file.h"

#include <optional>
#include <utility>

#include "toolkit/resource/text_lines.h"

namespace tk {

namespace {

constexpr int kMaxTopic = 32767;

// Accepts one to five digits with a value up to kMaxTopic. The length limit keeps the sum at 99999
// or less, so it cannot overflow before the range test: "32768" passes the loop and is refused
// after it, while "00012" gives 12.
std::optional<int> ParseTopicNumber(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > kMaxTopic) return std::nullopt;
  return value;
}

// True for an empty line too. Tabs need no test, because Line refuses them before this is asked.
bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
}

// A link found on a line, remembered until every topic is known.
struct PendingLink {
  int file_line = 0;
  int topic = 0;
};

class HelpParser {
 public:
  explicit HelpParser(std::string_view file_name) { error_.file = std::string(file_name); }

  // Reads the text into topics; false with error() set on a fault.
  bool Run(std::string_view text, std::map<int, HelpTopic>* topics) {
    topics_ = topics;
    // The line number is stored before the line is parsed, so that the one-argument Fail names the
    // right line.
    const bool read = ForEachTextLine(text, [this](std::string_view line, int number) {
      line_ = number;
      return Line(line);
    });
    if (!read) return false;
    // No directive follows the last topic, so it is trimmed and checked for text here.
    if (!FinishTopic()) return false;
    if (topics_->empty()) return Fail(0, "the file holds no topic");
    for (const PendingLink& link : links_) {
      if (!topics_->count(link.topic)) {
        return Fail(link.file_line, "link to topic " + std::to_string(link.topic) +
                                        ", which the file does not have");
      }
    }
    return true;
  }

  const ResourceError& error() const { return error_; }

 private:
  bool Fail(int line, std::string fault) {
    error_.line = line;
    error_.fault = std::move(fault);
    return false;
  }
  bool Fail(std::string fault) { return Fail(line_, std::move(fault)); }

  bool Line(std::string_view line) {
    for (char c : line) {
      if (c == '\t') return Fail("tab in the line (write spaces)");
      // Where char is signed, a CP437 byte from 0x80 up would be negative and pass for a control
      // character without this cast.
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7F) return Fail("control character in the line");
    }
    // A doubled mark loses its first character and goes on as text: "##1" is shown as "#1", and
    // "..x" as ".x" without reaching Directive. The character check above comes first, so a tab is
    // a fault in a comment as well.
    if (!line.empty() && line[0] == '#') {
      if (line.size() < 2 || line[1] != '#') return true;  // a comment
      line.remove_prefix(1);
    } else if (!line.empty() && line[0] == '.') {
      if (line.size() >= 2 && line[1] == '.') {
        line.remove_prefix(1);
      } else {
        return Directive(line);
      }
    }
    if (!topic_) {
      if (IsBlankLine(line)) return true;
      return Fail("text before the first .topic");
    }
    return Text(line);
  }

  bool Directive(std::string_view line) {
    constexpr std::string_view kTopic = ".topic";
    if (line == kTopic) return Fail("'.topic' needs a number and a title");
    // The space is part of the comparison, so ".topics 3" is an unknown directive and not a topic.
    if (line.substr(0, kTopic.size() + 1) != ".topic ") {
      const size_t space = line.find(' ');
      return Fail("unknown directive '" + std::string(line.substr(0, space)) + "'");
    }
    line.remove_prefix(kTopic.size());
    while (!line.empty() && line[0] == ' ') line.remove_prefix(1);
    const size_t space = line.find(' ');
    // In "12 Add site" the space is at 2, so the number is "12" and the title starts as " Add
    // site" before trimming. Without a space, find gives npos and the whole rest is taken as the
    // number.
    const auto number = ParseTopicNumber(line.substr(0, space));
    if (!number) {
      return Fail("bad topic number '" + std::string(line.substr(0, space)) + "'");
    }
    std::string_view title = space == std::string_view::npos ? "" : line.substr(space);
    while (!title.empty() && title.front() == ' ') title.remove_prefix(1);
    while (!title.empty() && title.back() == ' ') title.remove_suffix(1);
    if (title.empty()) return Fail("topic " + std::to_string(*number) + " has no title");
    if (static_cast<int>(title.size()) > HelpFile::kColumns) return Fail("the title is too long");
    // The previous topic must be closed before topic_ and topic_line_ change, since FinishTopic
    // trims through the one and reports an empty topic at the other.
    if (!FinishTopic()) return false;
    auto [it, fresh] = topics_->emplace(*number, HelpTopic{});
    if (!fresh) return Fail("second topic numbered " + std::to_string(*number));
    // Map nodes stay in place as others are added, so the pointer holds while the topic is being
    // filled.
    topic_ = &it->second;
    topic_->number = *number;
    topic_->title = std::string(title);
    topic_line_ = line_;
    return true;
  }

  // Turns one line of markup into the shown line and its links.
  bool Text(std::string_view line) {
    std::string shown;
    // The shown line is appended at the end, so the present count is the index it will get, and
    // links can record it now.
    const int row = static_cast<int>(topic_->lines.size());
    for (size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '}') {
        if (i + 1 < line.size() && line[i + 1] == '}') {
          shown.push_back('}');
          ++i;
          continue;
        }
        return Fail("'}' without its '{' (write }} for a brace)");
      }
      if (c != '{') {
        shown.push_back(c);
        continue;
      }
      if (i + 1 < line.size() && line[i + 1] == '{') {
        shown.push_back('{');
        ++i;
        continue;
      }
      // The first '}' ends the link. Doubled braces are therefore not recognised inside a link,
      // and its label can hold none.
      const size_t close = line.find('}', i + 1);
      if (close == std::string_view::npos) return Fail("link without its closing '}'");
      const std::string_view inner = line.substr(i + 1, close - i - 1);
      if (inner.find('{') != std::string_view::npos) return Fail("'{' inside a link");
      // Searching from the right lets the label contain colons: "{Note: see:12}" has the label
      // "Note: see" and the target 12.
      const size_t colon = inner.rfind(':');
      if (colon == std::string_view::npos) return Fail("link without ':TOPIC' before its '}'");
      const std::string_view label = inner.substr(0, colon);
      if (IsBlankLine(label)) return Fail("link without text");
      const auto target = ParseTopicNumber(inner.substr(colon + 1));
      if (!target) {
        return Fail("bad topic number '" + std::string(inner.substr(colon + 1)) + "' in a link");
      }
      // The column is taken before the label is added to shown. For "See {Add site:12}." shown
      // holds "See ", so the link gets col 4 and length 8.
      topic_->links.push_back(
          HelpLink{row, static_cast<int>(shown.size()), static_cast<int>(label.size()), *target});
      links_.push_back(PendingLink{line_, *target});
      shown += label;
      i = close;
    }
    // The width is measured after the markup is gone, so a source line may be longer than
    // kColumns. One byte is one column.
    if (static_cast<int>(shown.size()) > HelpFile::kColumns) {
      return Fail("the line is " + std::to_string(shown.size()) +
                  " columns wide; the help window shows " + std::to_string(HelpFile::kColumns));
    }
    topic_->lines.push_back(std::move(shown));
    return true;
  }

  // Does nothing when no topic is open. Dropping blank lines at the end leaves the links' line
  // numbers valid, because a label is never blank and so a line with a link is never dropped.
  bool FinishTopic() {
    if (!topic_) return true;
    while (!topic_->lines.empty() && IsBlankLine(topic_->lines.back())) topic_->lines.pop_back();
    if (topic_->lines.empty()) {
      return Fail(topic_line_, "topic " + std::to_string(topic_->number) + " has no text");
    }
    topic_ = nullptr;
    return true;
  }

  ResourceError error_;
  std::map<int, HelpTopic>* topics_ = nullptr;
  // Points into *topics_ while a topic is open; null before the first one and after FinishTopic
  // succeeds.
  HelpTopic* topic_ = nullptr;
  int topic_line_ = 0;
  int line_ = 0;
  std::vector<PendingLink> links_;
};

}  // namespace

std::variant<HelpFile, ResourceError> HelpFile::Parse(std::string_view text,
                                                      std::string_view file_name) {
  HelpFile help;
  HelpParser parser(file_name);
  // On a fault the partly filled help is discarded and only the error is returned.
  if (!parser.Run(text, &help.topics_)) return parser.error();
  return help;
}

const HelpTopic* HelpFile::Topic(int number) const {
  auto it = topics_.find(number);
  return it == topics_.end() ? nullptr : &it->second;
}

std::vector<int> HelpFile::TopicNumbers() const {
  std::vector<int> numbers;
  numbers.reserve(topics_.size());
  for (const auto& entry : topics_) numbers.push_back(entry.first);
  return numbers;
}

}  // namespace tk
