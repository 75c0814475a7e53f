/*
 * Checks the help-text parser on small inline texts, then checks the program's real help file for
 * content. Parse returns either a help file or an error with file, line and fault; MustParse turns
 * an unwanted error into a test failure, while the fault table calls Parse directly because it
 * wants the error. The second half shares one parsed copy of the real file and follows its links,
 * compares its link columns and searches its shown text, so an edit to that file alone can make
 * these tests fail.
 */
#include "toolkit/resource/help_file.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/common/temp_dir.h"

namespace tk {

// Found by the test framework's printer through the argument's namespace.
void PrintTo(const HelpLink& l, std::ostream* os) {
  *os << "{line " << l.line << ", col " << l.col << ", length " << l.length << ", topic " << l.topic
      << "}";
}

namespace {

// Uses ADD_FAILURE because the fatal ASSERT macros need a void function. After a fault the caller
// gets an empty HelpFile and runs on, so lookups must be checked for null before use.
HelpFile MustParse(std::string_view text) {
  auto result = HelpFile::Parse(text, "test.hlp");
  if (const auto* error = std::get_if<ResourceError>(&result)) {
    ADD_FAILURE() << error->ToString();
    return HelpFile{};
  }
  return std::get<HelpFile>(std::move(result));
}

// Parsed once, on first use, and shared by the tests in this program. A parse fault is therefore
// reported only in the test that asks first; later ones see an empty file.
const HelpFile& RealHelp() {
  static const HelpFile file =
      MustParse(testing_support::ReadBytes(testing_support::SourcePath("resources/LINKVLT.HLP")));
  return file;
}

// Mixes CR LF and LF line ends on purpose. A doubled # or . at the start of a line gives one
// literal character, while a line with a single # is dropped without leaving a blank line.
TEST(HelpParseTest, TopicsTitlesAndLines) {
  const HelpFile help = MustParse(
      "# a comment\r\n"
      "\r\n"
      ".topic 7   Seven  \r\n"
      "first line\r\n"
      "\r\n"
      "  indented\r\n"
      "\r\n"
      "   \r\n"
      ".topic 3 Three\n"
      "## starts with a hash\n"
      ".. starts with a dot\n"
      "# not shown\n"
      "last\n");
  // Numbers come back in ascending order, not file order: topic 7 is written first.
  EXPECT_EQ(help.TopicNumbers(), (std::vector<int>{3, 7}));
  const HelpTopic* seven = help.Topic(7);
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven->number, 7);
  EXPECT_EQ(seven->title, "Seven");
  // Blank lines inside stay; those at the end go.
  EXPECT_EQ(seven->lines, (std::vector<std::string>{"first line", "", "  indented"}));
  const HelpTopic* three = help.Topic(3);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->lines,
            (std::vector<std::string>{"# starts with a hash", ". starts with a dot", "last"}));
  EXPECT_EQ(help.Topic(4), nullptr);
}

TEST(HelpParseTest, LinksAreShownAsTheirText) {
  struct Case {
    const char* markup;
    const char* shown;
    std::vector<HelpLink> links;  // line 1: the line after the first
  };
  // Columns and lengths count shown characters, not markup: in "A and Bee" the second link starts
  // at column 6 with length 3. Doubled braces show as single ones and are not links. The last
  // colon separates the topic, so "Time: 12:00:2" shows 11 characters and leads to topic 2.
  const Case cases[] = {
      {"See {Add site:12}.", "See Add site.", {{1, 4, 8, 12}}},
      {"{Index:11}", "Index", {{1, 0, 5, 11}}},
      {"{A:1} and {Bee:2}", "A and Bee", {{1, 0, 1, 1}, {1, 6, 3, 2}}},
      {"{{braces}} {x:1}", "{braces} x", {{1, 9, 1, 1}}},
      {"{Time: 12:00:2}", "Time: 12:00", {{1, 0, 11, 2}}},
      {"no links at all", "no links at all", {}},
      {"{0:0}", "0", {{1, 0, 1, 0}}},
  };
  for (const Case& c : cases) {
    // The extra topics must exist because a link to a missing topic is a fault. A new case that
    // links elsewhere needs its topic added here.
    const std::string text = std::string(".topic 0 Zero\nfirst\n") + c.markup +
                             "\n.topic 1 One\nx\n.topic 2 Two\ny\n.topic 11 Eleven\nz\n"
                             ".topic 12 Twelve\nw\n";
    const HelpFile help = MustParse(text);
    const HelpTopic* topic = help.Topic(0);
    ASSERT_NE(topic, nullptr) << c.markup;
    ASSERT_EQ(topic->lines.size(), 2u) << c.markup;
    EXPECT_EQ(topic->lines[1], c.shown) << c.markup;
    EXPECT_EQ(topic->links, c.links) << c.markup;
  }
}

// Width is measured after links are reduced to their text. The second line has kColumns + 4
// characters of markup but shows kColumns - 1 of link text and one z, which just fits.
TEST(HelpParseTest, LinesOfExactlyTheWindowWidthFit) {
  const std::string full(HelpFile::kColumns, 'x');
  const std::string text =
      ".topic 1 Wide\n" + full + "\n{" + std::string(HelpFile::kColumns - 1, 'y') + ":1}z\n";
  const HelpFile help = MustParse(text);
  ASSERT_NE(help.Topic(1), nullptr);
  EXPECT_EQ(help.Topic(1)->lines.at(0).size(), static_cast<size_t>(HelpFile::kColumns));
  EXPECT_EQ(help.Topic(1)->lines.at(1).size(), static_cast<size_t>(HelpFile::kColumns));
}

TEST(HelpParseTest, FaultsNameTheirLine) {
  struct Case {
    const char* what;
    std::string text;
    int line;
    const char* fault;
  };
  const std::string wide(HelpFile::kColumns + 1, 'x');
  const Case cases[] = {
      {"empty file", "", 0, "no topic"},
      {"only comments", "# nothing\n\n", 0, "no topic"},
      {"text before the first topic", "\nhello\n.topic 1 One\nx\n", 2, "before the first .topic"},
      {"unknown directive", ".topic 1 One\n.tpoic 2 Two\n", 2, "unknown directive '.tpoic'"},
      {"topic without anything", ".topic\n", 1, "needs a number and a title"},
      {"bad topic number", ".topic 1x One\n", 1, "bad topic number '1x'"},
      {"topic number too large", ".topic 40000 Big\n", 1, "bad topic number"},
      {"topic without title", ".topic 5\n", 1, "has no title"},
      {"second topic of a number", ".topic 1 One\nx\n.topic 1 Again\ny\n", 3,
       "second topic numbered 1"},
      {"topic without text", ".topic 1 One\n\n   \n.topic 2 Two\nx\n", 1, "topic 1 has no text"},
      {"last topic without text", ".topic 1 One\nx\n.topic 2 Two\n", 3, "topic 2 has no text"},
      {"line too wide", ".topic 1 One\nok\n" + wide + "\n", 3, "76 columns wide"},
      {"line too wide once links are shown", ".topic 1 One\n{" + wide + ":1}\n", 2,
       "76 columns wide"},
      {"link to a missing topic", ".topic 1 One\nsee {Two:2}\nand {Three:3}\n.topic 2 Two\nx\n", 3,
       "link to topic 3"},
      {"unclosed link", ".topic 1 One\nsee {One:1\n", 2, "closing '}'"},
      {"stray closing brace", ".topic 1 One\nsee } here\n", 2, "'}' without its '{'"},
      {"link without topic", ".topic 1 One\nsee {One}\n", 2, "without ':TOPIC'"},
      {"link without text", ".topic 1 One\nsee {:1}\n", 2, "link without text"},
      {"link with a bad number", ".topic 1 One\nsee {One:x1}\n", 2, "bad topic number 'x1'"},
      {"link inside a link", ".topic 1 One\n{a {b:1}:1}\n", 2, "'{' inside a link"},
      {"tab", ".topic 1 One\na\tb\n", 2, "tab"},
      {"control character",
       ".topic 1 One\na\x07"
       "b\n",
       2, "control character"},
  };
  for (const Case& c : cases) {
    auto result = HelpFile::Parse(c.text, "bad.hlp");
    const auto* error = std::get_if<ResourceError>(&result);
    // Stops the test if the text parsed, since the checks below read through this pointer.
    ASSERT_NE(error, nullptr) << c.what << ": parsed without a fault";
    EXPECT_EQ(error->file, "bad.hlp") << c.what;
    EXPECT_EQ(error->line, c.line) << c.what << ": " << error->ToString();
    EXPECT_NE(error->fault.find(c.fault), std::string::npos)
        << c.what << ": got \"" << error->fault << "\"";
  }
}

// --- The program's own help file --------------------------------------------

TEST(RealHelpFileTest, HasTheTopicsTheProgramOpensItself) {
  for (int topic : {0, 11, 34}) EXPECT_NE(RealHelp().Topic(topic), nullptr) << topic;
}

// Walks the links from topic 11, the index. A topic is queued only when its insertion into reached
// is new, so links that form a circle cannot loop for ever.
TEST(RealHelpFileTest, EveryTopicCanBeReachedFromTheIndex) {
  std::set<int> reached = {11};
  std::vector<int> todo = {11};
  while (!todo.empty()) {
    const HelpTopic* topic = RealHelp().Topic(todo.back());
    todo.pop_back();
    ASSERT_NE(topic, nullptr);
    for (const HelpLink& link : topic->links) {
      if (reached.insert(link.topic).second) todo.push_back(link.topic);
    }
  }
  for (int number : RealHelp().TopicNumbers()) {
    EXPECT_TRUE(reached.count(number)) << "topic " << number << " is not reachable from the index";
  }
}

// A line of two or more links with only blanks (two or more) between them
// is a row of a table, and rows side by side must start their links in the
// same columns as the viewer shows them (a link's markup is longer the more
// digits its topic has).
TEST(RealHelpFileTest, TablesOfLinksLineUpAsShown) {
  for (int number : RealHelp().TopicNumbers()) {
    const HelpTopic& topic = *RealHelp().Topic(number);
    // The ordered map yields lines in ascending order, which the previous + 1 test below depends
    // on.
    std::map<int, std::vector<HelpLink>> by_line;
    for (const HelpLink& link : topic.links) by_line[link.line].push_back(link);
    // A row needs at least two links, each pair separated by two or more blanks and nothing else.
    // A link at column 0 with length 5 followed by one at column 8 leaves a gap of 3 and passes; a
    // comma or a single blank makes the line ordinary text.
    const auto is_row = [&](const std::vector<HelpLink>& links) {
      if (links.size() < 2) return false;
      for (size_t i = 1; i < links.size(); ++i) {
        const int end = links[i - 1].col + links[i - 1].length;
        const std::string gap = topic.lines[static_cast<size_t>(links[i].line)].substr(
            static_cast<size_t>(end), static_cast<size_t>(links[i].col - end));
        if (gap.size() < 2 || gap.find_first_not_of(' ') != std::string::npos) return false;
      }
      return true;
    };
    const std::vector<HelpLink>* first = nullptr;
    int previous = -2;
    for (const auto& [line, links] : by_line) {
      if (!is_row(links)) continue;
      // A line that does not directly follow the last row starts a new table, and later rows are
      // compared with that table's first row. The pointer stays valid because by_line no longer
      // changes.
      if (line != previous + 1) first = &links;
      previous = line;
      // Rows may have different numbers of links, so only the columns both have are compared.
      for (size_t i = 0; i < std::min(links.size(), first->size()); ++i) {
        EXPECT_EQ(links[i].col, (*first)[i].col) << "topic " << number << ": " << topic.lines[line];
      }
    }
  }
}

// Joins the lines as shown, with link markup already removed. A missing topic gives an empty
// string, which the caller treats as a failure.
std::string TopicText(int number) {
  const HelpTopic* topic = RealHelp().Topic(number);
  if (!topic) return {};
  std::string text;
  for (const std::string& line : topic->lines) text += line + "\n";
  return text;
}

TEST(RealHelpFileTest, PagesExplainWhatUsersMustKnow) {
  struct Case {
    int topic;
    std::vector<std::string> words;
  };
  // Matching is by exact substring, including case and trailing blanks. A phrase broken over two
  // lines is not found, so rewrapping a help page can fail this test.
  const Case cases[] = {
      // The record view lists every key it answers.
      {34,
       {"N, PgDn", "B, PgUp", "Home", "End", "A, Ins", "E ", "D, Del", "M, Space", "P ", "R ",
        "Enter", "Esc", "G ", "F1", "(R=Reveal)"}},
      {35,
       {"LINKVLT.INI", "[General]", "PrinterPort", "Backups", "SiteNamePrintWidth",
        "AddressPrintWidth", "TextFiles", "DataFile", "CR LF", "~/.config/linkvlt/LINKVLT.INI"}},
      {40, {"(R=Reveal)", "F2"}},
      {55, {"F2"}},
      {36, {"six lines", "32", "60", "15", "55", "UTF-8"}},
      {47,
       {".csv", "whatever their name", "name or title", "url or login_uri", "Title, URL",
        "formula"}},
      {39, {"Backups=", ".old"}},
      {96, {"UTF-8", "DOS text", "CR LF", "Cancel"}},
      {41, {"Tab", "Shift-Tab", "Alt", "Esc", "F1"}},
  };
  for (const Case& c : cases) {
    const std::string text = TopicText(c.topic);
    ASSERT_FALSE(text.empty()) << "topic " << c.topic;
    for (const std::string& word : c.words) {
      EXPECT_NE(text.find(word), std::string::npos) << "topic " << c.topic << " lacks " << word;
    }
  }
}

}  // namespace
}  // namespace tk
