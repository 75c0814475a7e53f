#include "sites/import_format.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace sites
