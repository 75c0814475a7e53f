#include "sites/exchange/import_format.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "sites/site_builder.h"

namespace sites {
namespace {

using testing::Bytes;
using testing::FieldTexts;
using testing::TextsOf;

std::vector<std::string> AllLines(std::string_view bytes) {
  ImportReader reader(bytes);
  std::vector<std::string> lines;
  while (!reader.AtEnd()) {
    // Every line takes at least one byte; more lines than bytes means the
    // reader stopped moving.
    if (lines.size() > bytes.size()) {
      ADD_FAILURE() << "reader does not advance";
      break;
    }
    lines.emplace_back(reader.ReadLine());
  }
  return lines;
}

std::vector<FieldTexts> AllSites(std::string_view bytes) {
  ImportReader reader(bytes);
  std::vector<FieldTexts> sites;
  while (std::optional<SiteRecord> site = reader.NextSite()) sites.push_back(TextsOf(*site));
  return sites;
}

// --- Lines -------------------------------------------------------------------

struct LineCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(ImportReaderLines, SplitAtCarriageReturnsAndStopAtCtrlZ) {
  const LineCase cases[] = {
      {"empty file", "", {}},
      {"one line with CR LF", "a\r\n", {"a"}},
      {"one line with bare CR", "a\r", {"a"}},
      {"last line without CR", "a\r\nb", {"a", "b"}},
      {"no CR at all", "abc", {"abc"}},
      {"empty line between", "a\r\r\nb\r\n", {"a", "", "b"}},
      {"CR CR gives an empty second line", "a\r\r", {"a", ""}},
      {"lone CR LF is one empty line", "\r\n", {""}},
      {"lone LF is part of the line", "a\nb\r\n", {"a\nb"}},
      {"only the first LF after CR is line end", "a\r\n\nb", {"a", "\nb"}},
      {"LF before CR stays in the line", "a\n\r\n", {"a\n"}},
      {"Ctrl-Z alone", "\x1A", {}},
      {"Ctrl-Z after a line end",
       "a\r\n\x1A"
       "b\r\n",
       {"a"}},
      {"Ctrl-Z inside a line",
       "ab\x1A"
       "cd\r\n",
       {"ab"}},
      {"Ctrl-Z right after CR, no LF", "a\r\x1A\n", {"a"}},
      {"line end past the first eight bytes", "0123456789abcdef\r\nx", {"0123456789abcdef", "x"}},
      {"line end on the eighth byte", "0123456\r\n89abcdefghij\r\n", {"0123456", "89abcdefghij"}},
      {"Ctrl-Z past the first eight bytes",
       "0123456789ab\x1A"
       "cd\r\n",
       {"0123456789ab"}},
      {"NUL and high bytes are ordinary", Bytes("\x00\xFF\r\n\x80"), {Bytes("\x00\xFF"), "\x80"}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AllLines(c.bytes), c.lines);
  }
}

TEST(ImportReaderLines, ReadingAtTheEndGivesEmptyLinesAndStaysThere) {
  ImportReader reader(
      "a\r\n\x1A"
      "rest");
  EXPECT_EQ(reader.ReadLine(), "a");
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(reader.ReadLine(), "");
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(reader.position(), 3u);
}

// --- Sites -------------------------------------------------------------------

struct SiteCase {
  const char* what;
  std::string bytes;
  std::vector<FieldTexts> sites;
};

std::string Lines(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string out;
  for (const std::string& l : lines) out += l + end;
  return out;
}

TEST(ImportReaderSites, SixLinesPerSite) {
  const FieldTexts first = {"n1", "a1", "t1", "u1", "p1", "c1"};
  const FieldTexts second = {"n2", "a2", "t2", "u2", "p2", "c2"};
  const std::string twelve =
      Lines({"n1", "a1", "t1", "u1", "p1", "c1", "n2", "a2", "t2", "u2", "p2", "c2"});
  const std::string name40 = std::string(32, 'x') + "12345678";

  const SiteCase cases[] = {
      {"empty file", "", {}},
      {"two whole sites", twelve, {first, second}},
      {"seven lines give two sites",
       Lines({"n1", "a1", "t1", "u1", "p1", "c1", "n2"}),
       {first, {"n2", "", "", "", "", ""}}},
      {"blank name stops the import", twelve + "\r\n" + twelve, {first, second}},
      {"name of spaces stops the import", twelve + "     \r\nn3\r\n", {first, second}},
      {"blank first line imports nothing", "\r\n" + twelve, {}},
      {"blank other field is empty",
       Lines({"n", "", "t", "", "p", ""}),
       {{"n", "", "t", "", "p", ""}}},
      {"40-character name cut to 32",
       Lines({name40, "a", "t", "u", "p", "c"}),
       {{std::string(32, 'x'), "a", "t", "u", "p", "c"}}},
      {"long comment cut to 55",
       Lines({"n", "a", "t", "u", "p", std::string(70, 'c')}),
       {{"n", "a", "t", "u", "p", std::string(55, 'c')}}},
      {"trailing spaces go, leading stay",
       Lines({"  n  ", " a", "t ", "", "", "c c  "}),
       {{"  n", " a", "t", "", "", "c c"}}},
      {"bare CR line ends", Lines({"n1", "a1", "t1", "u1", "p1", "c1"}, "\r"), {first}},
      {"mixed line ends", "n1\ra1\r\nt1\ru1\r\np1\rc1", {first}},
      {"short last site kept",
       twelve + "n3\r\na3\r\nt3",
       {first, second, {"n3", "a3", "t3", "", "", ""}}},
      {"file ending in CR LF: no empty site after", Lines({"n1"}), {{"n1", "", "", "", "", ""}}},
      {"Ctrl-Z mid-file ends it",
       "n1\r\na1\r\n\x1A"
       "t1\r\nu1\r\n",
       {{"n1", "a1", "", "", "", ""}}},
      {"Ctrl-Z between sites",
       Lines({"n1", "a1", "t1", "u1", "p1", "c1"}) + "\x1A" + twelve,
       {first}},
      {"name wider than the field but blank inside it",
       std::string(32, ' ') + "x\r\na\r\n",
       {{"", "a", "", "", "", ""}}},
      {"other bytes stay",
       Bytes("n\x00\t\xFF\r\n\x82\r\n"),
       {{Bytes("n\x00\t\xFF"), "\x82", "", "", "", ""}}},
  };
  for (const SiteCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AllSites(c.bytes), c.sites);
  }
}

TEST(ImportReaderSites, LineFeedOnlyFileIsOneLongName) {
  std::string file;
  for (int i = 0; i < 6; ++i) file += "site" + std::to_string(i) + "\n";
  const std::vector<FieldTexts> sites = AllSites(file);
  ASSERT_EQ(sites.size(), 1u);
  EXPECT_EQ(sites[0], (FieldTexts{file.substr(0, 32), "", "", "", "", ""}));
}

TEST(ImportReaderSites, AfterABlankNameNothingMoreIsRead) {
  ImportReader reader("n1\r\n\r\n\r\n\r\n\r\n\r\n\r\nn2\r\n");
  ASSERT_TRUE(reader.NextSite().has_value());
  EXPECT_FALSE(reader.NextSite().has_value());
  EXPECT_FALSE(reader.NextSite().has_value());
}

TEST(ImportReaderSites, StoresFieldsAtFullWidthSpaceFilled) {
  ImportReader reader("name   \r\naddr\r\n");
  const std::optional<SiteRecord> site = reader.NextSite();
  ASSERT_TRUE(site.has_value());
  EXPECT_EQ(site->FieldView(Field::kSiteName), "name" + std::string(28, ' '));
  EXPECT_EQ(site->FieldView(Field::kComment), std::string(55, ' '));
}

TEST(ImportReaderSites, ReadsAMultiMegabyteFileToTheEnd) {
  // 60,000 sites of about 170 bytes: every one must come through in order.
  const int count = 60000;
  std::string file;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    file += Lines({"site " + n, "http://example.com/" + n, "type", "user", "pass",
                   std::string(100, 'c') + n});
  }
  ImportReader reader(file);
  int seen = 0;
  while (std::optional<SiteRecord> site = reader.NextSite()) {
    ASSERT_EQ(site->TrimmedField(Field::kSiteName), "site " + std::to_string(seen));
    ++seen;
  }
  EXPECT_EQ(seen, count);
  EXPECT_EQ(reader.position(), file.size());
}

// The rules of the header, read a byte at a time: the reader finds line ends
// a block at a time and stores fields that fit with wide loads, and must
// give exactly this for every text.
struct PlainReading {
  std::vector<std::string> lines;
  std::vector<SiteRecord> sites;
  size_t position = 0;
};

PlainReading ReadPlainly(std::string_view bytes, char line_end) {
  PlainReading out;
  size_t pos = 0;
  const auto at_end = [&] { return pos >= bytes.size() || bytes[pos] == '\x1A'; };
  const auto read_line = [&] {
    size_t stop = pos;
    while (stop < bytes.size() && bytes[stop] != line_end && bytes[stop] != '\x1A') ++stop;
    std::string line(bytes.substr(pos, stop - pos));
    pos = stop;
    if (pos < bytes.size() && bytes[pos] == line_end) {
      ++pos;
      if (line_end == '\r' && pos < bytes.size() && bytes[pos] == '\n') ++pos;
    }
    return line;
  };
  while (!at_end()) out.lines.push_back(read_line());
  pos = 0;
  while (!at_end()) {
    const std::string name = read_line();
    if (TrimTrailingSpaces(name).empty()) break;
    SiteRecord site;
    site.StoreField(Field::kSiteName, TrimTrailingSpaces(name));
    for (size_t i = 1; i < kAllFields.size() && !at_end(); ++i) {
      site.StoreField(kAllFields[i], TrimTrailingSpaces(read_line()));
    }
    out.sites.push_back(site);
  }
  out.position = pos;
  return out;
}

TEST(ImportReaderSites, EveryTextReadsAsItsBytesOneByOneSay) {
  // Lines of every length around the fields' widths and the blocks the
  // reader looks at, with spaces, both line ends and Ctrl-Z in them, ending
  // anywhere near the end of the text.
  std::mt19937 random(20261223);
  const char alphabet[] = {'a', 'b', ' ', ' ', '\r', '\n', '\xFF', '\0'};
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int line_count = std::uniform_int_distribution<int>(0, 40)(random);
    for (int l = 0; l < line_count; ++l) {
      const int length = std::uniform_int_distribution<int>(0, 90)(random);
      for (int i = 0; i < length; ++i) {
        const bool odd = std::uniform_int_distribution<int>(0, 29)(random) == 0;
        text += odd ? alphabet[std::uniform_int_distribution<int>(2, 7)(random)]
                    : static_cast<char>('a' + l % 26);
      }
      text += std::uniform_int_distribution<int>(0, 3)(random) == 0 ? "\r" : "\r\n";
    }
    if (std::uniform_int_distribution<int>(0, 9)(random) == 0 && !text.empty()) {
      text.insert(std::uniform_int_distribution<size_t>(0, text.size() - 1)(random), "\x1A");
    }
    for (const bool lf_lines : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "round " << round << (lf_lines ? ", LF lines" : ""));
      const PlainReading plain = ReadPlainly(text, lf_lines ? '\n' : '\r');
      const TextShape shape{lf_lines, false};
      ImportReader line_reader(text, shape);
      std::vector<std::string> lines;
      while (!line_reader.AtEnd() && lines.size() <= text.size()) {
        lines.emplace_back(line_reader.ReadLine());
      }
      ASSERT_EQ(lines, plain.lines);
      ImportReader site_reader(text, shape);
      std::vector<SiteRecord> sites;
      while (std::optional<SiteRecord> site = site_reader.NextSite()) sites.push_back(*site);
      ASSERT_EQ(sites.size(), plain.sites.size());
      for (size_t i = 0; i < sites.size(); ++i) {
        ASSERT_EQ(TextsOf(sites[i]), TextsOf(plain.sites[i])) << "site " << i;
        ASSERT_EQ(sites[i].bytes, plain.sites[i].bytes) << "site " << i;
      }
      EXPECT_EQ(site_reader.position(), plain.position);
    }
  }
}

}  // namespace
}  // namespace sites
