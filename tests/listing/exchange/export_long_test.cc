// Exports of a long-field file: whole fields in UTF-8, as six lines and as
// CSV, and the round trip through an import into an empty long file.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "listing/exchange/export_command.h"
#include "listing/exchange/import_command.h"
#include "sites/data_file.h"
#include "sites/exchange/import.h"
#include "support/long_table_fixture.h"
#include "support/site_ops_fixture.h"
#include "toolkit/screen/keys.h"

namespace sites {
namespace {

using testing_support::ReadBytes;
using testing_support::SiteFields;
using testing_support::WriteBytes;

// The UTF-8 byte order mark, which an export starts with unless TextFiles=UTF-8 is set. It is a
// char array, so it must be added to a std::string, or made one first, as in the CSV test.
constexpr char kMark[] = "\xEF\xBB\xBF";

// Today's sites, with emoji that join (a family, a flag) and a combining
// mark with no composed form on top.
std::vector<SiteFields> Sites() {
  // The case with marked sites reads sites[4], so this list must keep at least five entries.
  std::vector<SiteFields> sites = testing_support::TodaysLongSites();
  // The comment field has quotes, commas and a semicolon, so the CSV round trip must quote it and
  // double its inner quotes.
  sites.push_back(
      {"\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7 family \xf0\x9f\x87\xab\xf0\x9f\x87\xb7",
       "https://family.example", "n\xcc\x88", "m\xc3\xa4ra", "\xe2\x82\xac uro",
       "\"quoted\", with commas; and semicolons"});
  return sites;
}

// Copies the fields out as plain vectors, which compare by length as well as content.
std::vector<SiteFields> FieldsOf(const LongTable& table) {
  std::vector<SiteFields> out;
  for (const LongSite& site : table.sites) out.emplace_back(site.fields.begin(), site.fields.end());
  return out;
}

class ExportLongTest : public testing::SiteOpsTest {
 protected:
  void WriteLong(const std::vector<SiteFields>& sites) {
    // The data file is closed before its bytes are replaced, so that the reopening reads the new
    // table and nothing of the old one stays in state.
    CloseDataFile(state);
    WriteBytes(state.data_file_name, testing_support::LongTableBytes(sites));
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(ReopenDataFile(state).ok());
    ASSERT_EQ(state.layout, Layout::kLong);
  }
  void Export(const std::string& name) {
    // Without an old file there is no overwrite prompt, for which no key is queued. The result is
    // ignored because the file may not exist yet.
    std::remove(name.c_str());
    EXPECT_TRUE(Run([&] { listing::ExportTextFile(ui, state, name); }));
    EXPECT_TRUE(backend.script_done());
  }
  void Import(const std::string& name) {
    backend.PushKey(tk::kKeyEnter);  // the summary
    EXPECT_TRUE(Run([&] { listing::ImportTextFile(ui, state, name, kImportReplace); }));
    EXPECT_TRUE(backend.script_done()) << "a long file asks nothing";
  }
};

// Writes one line for each string given and adds none, so a site must list its empty fields too.
std::string SixLines(const std::vector<SiteFields>& sites, const std::string& line_end) {
  std::string text;
  for (const SiteFields& site : sites) {
    for (const std::string& field : site) text += field + line_end;
  }
  return text;
}

TEST_F(ExportLongTest, SixLinesHoldTheWholeFieldsInUtf8) {
  const std::vector<SiteFields> sites = Sites();
  // Marks are record numbers counted from 1, so {2, 5} selects sites[1] and sites[4].
  const struct {
    const char* what;
    const char* settings;
    std::vector<int> marked;
    std::string text;
  } cases[] = {
      {"CR LF after a byte order mark", "", {}, kMark + SixLines(sites, "\r\n")},
      {"TextFiles=UTF-8: LF", "[General]\nTextFiles=UTF-8\n", {}, SixLines(sites, "\n")},
      {"the marked sites", "", {2, 5}, kMark + SixLines({sites[1], sites[4]}, "\r\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSettings(c.settings);
    WriteLong(sites);
    // With no marks the export takes every site, so each case has to start from none.
    state.marks.Clear();
    for (const int n : c.marked) state.marks.Toggle(n);
    Export("OUT.TXT");
    EXPECT_EQ(ReadBytes("OUT.TXT"), c.text);
  }
}

TEST_F(ExportLongTest, AnEmptyLongTableGivesAnEmptyFile) {
  WriteLong({});
  Export("OUT.TXT");
  // Not even the byte order mark is written when there are no sites.
  EXPECT_EQ(ReadBytes("OUT.TXT"), "");
}

TEST_F(ExportLongTest, CsvHoldsTheWholeFields) {
  // The third field, the type, comes out last, under Group. The 200 letters are a password, far
  // beyond the 15 characters one has in the DOS layout, and must not be cut.
  WriteLong(
      {{"\xd0\x92\xd0\x9a, \"vk\"", "https://vk.com", "\xd0\x9f\xd0\xbe\xd1\x87\xd1\x82\xd0\xb0",
        "ivan@example.org", "\xd0\x9f\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c#2026!ok", " note "},
       {"\xe6\x9d\xb1\xe4\xba\xac", "", "", "", std::string(200, 'p'), ""}});
  Export("OUT.CSV");
  EXPECT_EQ(ReadBytes("OUT.CSV"),
            std::string(kMark) +
                "Title,URL,Username,Password,Notes,Group\r\n"
                "\"\xd0\x92\xd0\x9a, \"\"vk\"\"\",https://vk.com,ivan@example.org,"
                "\xd0\x9f\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c#2026!ok,\" note \","
                "\xd0\x9f\xd0\xbe\xd1\x87\xd1\x82\xd0\xb0\r\n"
                "\xe6\x9d\xb1\xe4\xba\xac,,," +
                std::string(200, 'p') + ",,\r\n");
}

// Exported and imported into an empty long file, every field comes back
// as it was: at its limit, wide, combining, joined.
TEST_F(ExportLongTest, RoundTripThroughAnEmptyLongFileIsExact) {
  const std::vector<SiteFields> sites = Sites();
  const struct {
    const char* file;
    const char* settings;
  } cases[] = {
      {"OUT.TXT", ""},
      {"OUT.TXT", "[General]\nTextFiles=UTF-8\n"},
      {"OUT.CSV", ""},
      {"OUT.CSV", "[General]\nTextFiles=UTF-8\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.settings);
    WriteSettings(c.settings);
    WriteLong(sites);
    Export(c.file);
    // Emptying the table first means the sites compared below can only come from the import.
    WriteLong({});
    Import(c.file);
    ASSERT_EQ(state.layout, Layout::kLong);
    EXPECT_EQ(FieldsOf(state.long_table.ToTable()), sites);
    EXPECT_EQ(state.record_count, static_cast<int>(sites.size()));
  }
}

}  // namespace
}  // namespace sites
