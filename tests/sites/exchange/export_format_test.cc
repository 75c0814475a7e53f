#include "sites/exchange/export_format.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "sites/exchange/import_format.h"
#include "sites/site_builder.h"

namespace sites {
namespace {

using testing::Bytes;
using testing::FieldTexts;
using testing::MakeSite;

struct ExportCase {
  const char* what;
  FieldTexts fields;
  std::string expected;
};

TEST(ExportLines, SixTrimmedLinesEndedByCrLf) {
  const ExportCase cases[] = {
      {"all fields",
       {"Example", "http://example.com", "web", "me", "secret", "note"},
       "Example\r\nhttp://example.com\r\nweb\r\nme\r\nsecret\r\nnote\r\n"},
      {"empty record gives six empty lines", {"", "", "", "", "", ""}, "\r\n\r\n\r\n\r\n\r\n\r\n"},
      {"leading and inner spaces stay",
       {" a b", "", "", "", "", "  c"},
       " a b\r\n\r\n\r\n\r\n\r\n  c\r\n"},
      {"full-width fields",
       {std::string(32, 'n'), "", "", "", std::string(15, 'p'), ""},
       std::string(32, 'n') + "\r\n\r\n\r\n\r\n" + std::string(15, 'p') + "\r\n\r\n"},
      {"other bytes as stored",
       {Bytes("\x00\x82"), "", "\x1A", "", "", "\xFF"},
       Bytes("\x00\x82\r\n\r\n\x1A\r\n\r\n\r\n\xFF\r\n")},
  };
  for (const ExportCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ExportLines(MakeSite(c.fields)), c.expected);
  }
}

TEST(AppendExportLines, AddsAfterWhatIsThere) {
  std::string out = "head\r\n";
  AppendExportLines(MakeSite({"n", "a", "", "", "", ""}), out);
  EXPECT_EQ(out, "head\r\nn\r\na\r\n\r\n\r\n\r\n\r\n");
}

// --- Export then import -------------------------------------------------------

// Any byte but CR and Ctrl-Z may stand in a field; the name must not be blank.
SiteRecord RandomSite(std::mt19937& rng) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> fill(0, 2);
  SiteRecord site;
  for (Field f : kAllFields) {
    std::string text;
    const int width = FieldWidth(f);
    const int length = fill(rng) == 0 ? 0 : std::uniform_int_distribution<int>(1, width)(rng);
    for (int i = 0; i < length; ++i) {
      int b = byte(rng);
      while (b == '\r' || b == 0x1A) b = byte(rng);
      text += static_cast<char>(b);
    }
    site.StoreField(f, text);
  }
  if (site.TrimmedField(Field::kSiteName).empty()) site.StoreField(Field::kSiteName, " x");
  return site;
}

std::vector<SiteRecord> ReimportAll(const std::string& file) {
  ImportReader reader(file);
  std::vector<SiteRecord> out;
  while (std::optional<SiteRecord> site = reader.NextSite()) out.push_back(*site);
  return out;
}

TEST(ExportImport, RoundTripGivesTheSameTable) {
  for (const size_t count : {size_t{0}, size_t{1}, size_t{50}, size_t{32767}}) {
    SCOPED_TRACE(count);
    std::mt19937 rng(static_cast<uint32_t>(count));
    std::vector<SiteRecord> table;
    std::string file;
    for (size_t i = 0; i < count; ++i) {
      table.push_back(RandomSite(rng));
      AppendExportLines(table.back(), file);
    }
    EXPECT_TRUE(ReimportAll(file) == table);
  }
}

TEST(ExportImport, ExportedSiteWithEmptyNameStopsTheImportThere) {
  std::string file;
  AppendExportLines(MakeSite({"first", "a", "", "", "", ""}), file);
  AppendExportLines(MakeSite({"", "nameless", "", "", "", ""}), file);
  AppendExportLines(MakeSite({"third", "c", "", "", "", ""}), file);
  const std::vector<SiteRecord> back = ReimportAll(file);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].TrimmedField(Field::kSiteName), "first");
}

}  // namespace
}  // namespace sites

namespace sites {
namespace {

// A long site's CSV row as the table's bytes give it (six texts back to
// back, looked at as one run) is the row of the same texts apart: quotes
// for a comma, a quote or a space at an end, and for nothing else.
TEST(LongCsvRow, TextsInOneRunGiveTheRowOfTheTextsApart) {
  const ExportForm csv{ExportLayout::kCsv, platform::TextForm::kDos, Layout::kLong};
  const std::array<std::array<std::string, kFieldCount>, 5> sites = {{
      {"Acme", "https://acme.example", "Banking", "anna", "pw", "plain"},
      {" Acme", "https://a", "", "anna ", "pw", "lead and end spaces"},
      {"Acme, Inc.", "https://a", "", "", "p\"w", "a comma and a quote"},
      {"\xe6\xbc\xa2\xe5\xad\x97", "", "", "", "", "CJK, then a comma"},
      {"", "", "", "", "", ""},
  }};
  for (const auto& fields : sites) {
    std::string run;
    for (const std::string& field : fields) run += field;
    LongSiteView in_run;
    for (size_t f = 0, at = 0; f < kFieldCount; at += fields[f].size(), ++f) {
      in_run.fields[f] = std::string_view(run).substr(at, fields[f].size());
    }
    LongSiteView apart;
    for (size_t f = 0; f < kFieldCount; ++f) apart.fields[f] = fields[f];
    std::string from_run;
    std::string from_apart;
    AppendExportSite(in_run, csv, from_run);
    AppendExportSite(apart, csv, from_apart);
    EXPECT_EQ(from_run, from_apart) << run;
  }
  std::string row;
  LongSiteView spaced;
  const std::string run = " Acmehttps://a";
  spaced.fields[0] = std::string_view(run).substr(0, 5);
  spaced.fields[1] = std::string_view(run).substr(5);
  for (size_t f = 2; f < kFieldCount; ++f)
    spaced.fields[f] = std::string_view(run).substr(run.size());
  AppendExportSite(spaced, csv, row);
  EXPECT_EQ(row, "\" Acme\",https://a,,,,\r\n");
}

}  // namespace
}  // namespace sites
