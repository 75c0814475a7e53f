// Exports in today's forms: CSV for a name ending in ".csv", and the
// TextFiles=UTF-8 setting; both read back by the import to the same table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/exchange/export_command.h"
#include "listing/exchange/import_command.h"
#include "platform/cp437.h"
#include "platform/text_form.h"
#include "sites/exchange/csv_writer.h"
#include "sites/exchange/export_format.h"
#include "sites/exchange/import.h"
#include "support/site_ops_fixture.h"
#include "toolkit/screen/keys.h"

namespace sites {
namespace {

using listing::ExportTextFile;
using listing::ImportTextFile;

using testing_support::ReadBytes;
using testing_support::SiteFields;
using testing_support::TableBytes;
using testing_support::WriteBytes;

// Sites whose fields hold what CSV and UTF-8 must carry: separators,
// quotes, spaces at either end, CP437 letters, control bytes (shown as
// their pictures), the last byte of the code page. CR, LF and Ctrl-Z are no
// field's bytes: no DOS export could carry them.
std::vector<SiteFields> AwkwardSites() {
  std::vector<SiteFields> sites = {
      {"Caf\x82, \"Le Bon\"", "https://caf\x82.example/?a=1;b=2", "food", "m\x81ller", "p\"w,1",
       " lead and trail "},
      {"Ctl \x01\x02\x7f", "a\x0b\x1b", "\xff\xfe\xb0", "\t", ";", "#"},
      {"Plain", "", "", "", "", ""},
      // CP437 bytes that happen to be UTF-8 ("\xC3\xA9" is an e acute there),
      // and what spreadsheets take as formulas: written and read as they are.
      {"Box \xC3\xA9 corner", "=HYPERLINK(\"x\")", "+1", "-2", "@SUM(A1)", "=1+2"},
  };
  for (const SiteFields& more : testing::ScrambledSites(40)) sites.push_back(more);
  return sites;
}

class ExportFormTest : public testing::SiteOpsTest {
 protected:
  void Export(const std::string& name, std::vector<int> keys = {}) {
    for (const int key : keys) backend.PushKey(key);
    EXPECT_TRUE(Run([&] { ExportTextFile(ui, state, name); }));
    EXPECT_TRUE(backend.script_done());
  }
  void Import(const std::string& name) {
    backend.PushKey(tk::kKeyEnter);  // the summary
    EXPECT_TRUE(Run([&] { ImportTextFile(ui, state, name, kImportReplace); }));
    EXPECT_TRUE(backend.script_done());
  }
};

TEST_F(ExportFormTest, CsvHasTheHeaderKeepersImportAndUtf8Fields) {
  WriteSites({{"Caf\x82, \"Le Bon\"", "https://c.example", "food", "me", "p\"w", " x "},
              {"Two", "https://two.example"}});
  Export("sites.csv");
  // The byte order mark tells the import (and spreadsheet programs) that
  // these CR LF lines are UTF-8.
  EXPECT_EQ(ReadBytes("sites.csv"),
            "\xEF\xBB\xBFTitle,URL,Username,Password,Notes,Group\r\n"
            "\"Caf\xC3\xA9, \"\"Le Bon\"\"\",https://c.example,me,\"p\"\"w\",\" x\",food\r\n"
            "Two,https://two.example,,,,\r\n");
}

TEST_F(ExportFormTest, AppendingToACsvAddsRowsWithoutASecondHeader) {
  WriteSites({{"One"}});
  Export("SITES.CSV");
  Export("SITES.CSV", {'a'});  // the overwrite prompt: Append
  EXPECT_EQ(ReadBytes("SITES.CSV"),
            "\xEF\xBB\xBFTitle,URL,Username,Password,Notes,Group\r\n"
            "One,,,,,\r\nOne,,,,,\r\n");
  WriteBytes("EMPTY.CSV", "");
  Export("EMPTY.CSV", {'a'});
  EXPECT_EQ(ReadBytes("EMPTY.CSV"),
            "\xEF\xBB\xBFTitle,URL,Username,Password,Notes,Group\r\nOne,,,,,\r\n");
}

TEST_F(ExportFormTest, TextFilesUtf8GivesUtf8AndLfLineEnds) {
  WriteSites({{"Caf\x82", "https://c.example", "", "m\x81", "", "\x01"}});
  WriteSettings("[General]\nTextFiles=UTF-8\n");
  Export("sites.txt");
  EXPECT_EQ(ReadBytes("sites.txt"),
            "Caf\xC3\xA9\nhttps://c.example\n\nm\xC3\xBC\n\n\xE2\x98\xBA\n");
  Export("sites.csv");
  EXPECT_EQ(ReadBytes("sites.csv"),
            "Title,URL,Username,Password,Notes,Group\n"
            "Caf\xC3\xA9,https://c.example,m\xC3\xBC,,\xE2\x98\xBA,\n");
}

TEST_F(ExportFormTest, EveryFormReadsBackToTheSameTable) {
  const struct {
    const char* what;
    const char* name;
    const char* settings;
  } forms[] = {
      {"CSV", "round.csv", ""},
      {"CSV with LF", "round.csv", "[General]\r\nTextFiles=UTF-8\r\n"},
      {"six UTF-8 lines", "round.txt", "[General]\r\nTextFiles=UTF-8\r\n"},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.what);
    WriteSettings(form.settings);
    WriteSites(AwkwardSites());
    const std::string table = DataBytes();
    std::remove(form.name);
    Export(form.name);
    WriteSites({{"something else"}});
    // The file says how it reads: no setting needed, no question asked.
    WriteSettings("");
    Import(form.name);
    EXPECT_EQ(DataBytes(), table);
  }
}

// The export writes CSV fields straight from CP437; they must be what
// quoting the UTF-8 text gives, for every byte that quoting looks at.
TEST(CsvFieldTest, FromCp437IsTheUtf8FieldQuoted) {
  const std::vector<std::string> fields = {"",
                                           "plain",
                                           "a,b",
                                           "say \"hi\"",
                                           "\"",
                                           "\"\"",
                                           " lead",
                                           "trail ",
                                           " ",
                                           "a\rb",
                                           "line\n",
                                           "\r\n",
                                           "caf\x82, \"x\"",
                                           "\x01\x7f\xff",
                                           "comma,\"quote\",\x82 "};
  for (const std::string& field : fields) {
    SCOPED_TRACE(field);
    std::string expected;
    AppendCsvField(platform::Cp437ToUtf8(field), expected);
    std::string written = "before|";
    AppendCsvFieldFromCp437(field, written);
    EXPECT_EQ(written, "before|" + expected);
  }
  // Plain fields are looked at several bytes at a time: any byte at any
  // place of a longer field still decides as it does on its own.
  const std::string plain = "abcdefghijklmnopqrstuvwx";
  for (int b = 0; b < 256; ++b) {
    for (size_t at = 0; at < 16; ++at) {
      std::string field = plain;
      field[at] = static_cast<char>(b);
      std::string expected;
      AppendCsvField(platform::Cp437ToUtf8(field), expected);
      std::string written;
      AppendCsvFieldFromCp437(field, written);
      ASSERT_EQ(written, expected) << "byte " << b << " at " << at;
    }
  }
}

// A site's fields are looked at all at once, and plain ones go out as they
// are: any byte at any place of any field must still come out as it does
// field by field, in the UTF-8 lines and in a CSV row.
TEST(ExportSiteTest, EveryByteAtEveryPlaceComesOutAsFieldByField) {
  constexpr Field kColumns[] = {Field::kSiteName, Field::kAddress, Field::kUsername,
                                Field::kPassword, Field::kComment, Field::kSiteType};
  const ExportForm utf8{ExportLayout::kSixLines, platform::TextForm::kUtf8};
  const ExportForm csv{ExportLayout::kCsv, platform::TextForm::kUtf8};
  for (const Field target : kAllFields) {
    for (const int at : {0, 1, 7, 8, FieldWidth(target) - 1}) {
      for (int b = 0; b < 256; ++b) {
        SiteRecord record;
        for (const Field f : kAllFields) record.StoreField(f, std::string(FieldWidth(f), 'q'));
        std::string text(static_cast<size_t>(FieldWidth(target)), 'q');
        text[static_cast<size_t>(at)] = static_cast<char>(b);
        record.StoreField(target, text);

        std::string lines;
        for (const Field f : kAllFields) {
          platform::AppendInTextForm(TrimTrailingSpaces(record.FieldView(f)),
                                     platform::TextForm::kUtf8, lines);
          lines += '\n';
        }
        std::string row;
        for (const Field f : kColumns) {
          if (!row.empty()) row += ',';
          AppendCsvFieldFromCp437(TrimTrailingSpaces(record.FieldView(f)), row);
        }
        row += '\n';

        std::string written;
        AppendExportSite(record, utf8, written);
        ASSERT_EQ(written, lines) << "byte " << b << " at " << at << " of field "
                                  << static_cast<int>(target);
        written.clear();
        AppendExportSite(record, csv, written);
        ASSERT_EQ(written, row) << "byte " << b << " at " << at << " of field "
                                << static_cast<int>(target);
      }
    }
  }
}

}  // namespace
}  // namespace sites
