// The record view, copy, print and delete confirmation on a long-field file:
// UTF-8 text laid out by the cells it takes, the cut mark where a field is
// longer than its box, the site's two times.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

#include "platform/text_form.h"
#include "sites/site.h"
#include "support/common/scoped_env.h"
#include "support/long_table_fixture.h"
#include "toolkit/screen/cell_text.h"
#include "toolkit/screen/keys.h"
#include "view/record_printout.h"
#include "view/record_view.h"
#include "view/view_screen.h"

namespace {

using testing_support::kCafe;
using testing_support::kFamily;
using testing_support::kFlag;
using testing_support::kNUmlaut;
using testing_support::kTokyo;
using testing_support::LongSiteOf;
using testing_support::Repeated;

const std::string kLong = "\xe9\x95\xb7";  // 長, wide
const std::string kCut = "\xe2\x96\xba";   // ►

class LongRecordViewTest : public view_testing::ViewScreenTest {
 protected:
  LongRecordViewTest() {
    env.Set("TZ", "UTC");
    tzset();
  }
  ~LongRecordViewTest() override { tzset(); }

  int View(int16_t n) {
    int result = -1;
    Run([&] { result = view::ViewRecord(ui, state, view, n); });
    return result;
  }
  // Interior row r of the view from column c, as UTF-8, `len` cells.
  std::string InnerUtf8(int row, int col, int len) const {
    return backend.screen().Utf8At(row, col - 1, len);
  }

  testing_support::ScopedEnv env;
};

TEST_F(LongRecordViewTest, ShowsWholeCharactersTheCutMarkAndTheTimes) {
  sites::LongTable table;
  const std::string name = kTokyo + " " + kCafe + " " + kNUmlaut + " " + kFamily + kFlag;
  table.sites = {LongSiteOf({name, "https://" + Repeated("a", 2040), "t" + kNUmlaut, kCafe,
                             Repeated("p", 200), Repeated(kLong, 1024)},
                            7),
                 LongSiteOf({Repeated(kLong, 255)}, 8)};
  testing_support::WriteLongFile(state, table);
  backend.PushKey('r');
  EXPECT_EQ(View(1), -1);

  EXPECT_EQ(Title(), "Viewing Record # 1 of  2");
  EXPECT_EQ(Inner(3, 3, 13), "Name Of Site:");
  // The name whole, the mark with its n; blank after it to the row's end.
  const int name_cells = tk::Utf8CellWidth(name);
  ASSERT_LT(name_cells, 61);
  EXPECT_EQ(InnerUtf8(3, 20, 61), name + std::string(static_cast<size_t>(61 - name_cells), ' '));
  // Fields longer than their row end in the cut mark in the last cell.
  EXPECT_EQ(InnerUtf8(5, 20, 61), "https://" + Repeated("a", 52) + kCut);
  EXPECT_EQ(InnerUtf8(7, 20, 3), "t" + kNUmlaut + " ");
  EXPECT_EQ(InnerUtf8(13, 20, 61), Repeated(kLong, 30) + kCut);
  // The revealed password fills its box of 15 and says it goes on.
  EXPECT_EQ(InnerUtf8(11, 20, 15), Repeated("p", 14) + kCut);
  EXPECT_EQ(Inner(11, 36, 10), "(R=Hide)  ");
  EXPECT_EQ(Inner(15, 3, 52), "Created: 2025-12-31 10:00  Changed: 2025-12-31 11:00");

  // A wide character is never halved by the mark: 30 of them and the mark.
  backend.PushKey(tk::kKeyPgDn);
  EXPECT_EQ(View(1), -1);
  EXPECT_EQ(InnerUtf8(3, 20, 61), Repeated(kLong, 30) + kCut);
}

TEST_F(LongRecordViewTest, CopiesAndConfirmsWithTheWholeText) {
  sites::LongTable table;
  const std::string password = Repeated(kTokyo, 50) + "#2026!ok";
  table.sites = {LongSiteOf({kTokyo, "https://example.org/", "", "", password}, 1),
                 LongSiteOf({"other"}, 2)};
  testing_support::WriteLongFile(state, table);
  WriteSettings("[General]\r\nClipboard=OSC52\r\n");
  std::string confirmation;
  backend.PushKey('c');
  backend.PushKey('d');
  backend.PushAction([&] { confirmation = backend.screen().ToUtf8(); });
  backend.PushKey(tk::kKeyEsc);  // keep it
  EXPECT_EQ(View(1), -1);
  ASSERT_FALSE(backend.clipboard_writes().empty());
  EXPECT_EQ(backend.clipboard_writes().front(), password);
  EXPECT_NE(confirmation.find("\"" + kTokyo + "\""), std::string::npos) << confirmation;
  EXPECT_EQ(state.record_count, 2);
}

TEST_F(LongRecordViewTest, DeletesTheSiteShownFromTheLongFile) {
  sites::LongTable table;
  table.sites = {LongSiteOf({"first"}, 1), LongSiteOf({kTokyo}, 2), LongSiteOf({"third"}, 3)};
  testing_support::WriteLongFile(state, table);
  backend.PushKey('d');
  backend.PushKey(tk::kKeyEnter);  // yes, delete
  EXPECT_EQ(View(2), -1);
  const sites::LongTable on_disk = testing_support::ParseLongFile(DataBytes());
  ASSERT_EQ(on_disk.sites.size(), 2u);
  EXPECT_EQ(on_disk.sites[0], table.sites[0]);
  EXPECT_EQ(on_disk.sites[1], table.sites[2]);
  // The site after it takes its number.
  EXPECT_EQ(Title(), "Viewing Record # 2 of  2");
  EXPECT_EQ(InnerUtf8(3, 20, 5), "third");
}

TEST(LongRecordPrintout, CutsEachFieldAtTheLineByTheColumnsItTakes) {
  sites::Site site(sites::Layout::kLong);
  // 59 columns and a letter with its mark fill the 60 after the label; the
  // x after them is cut, as is a wide character that has one column left.
  site.Text(sites::Field::kSiteName) = Repeated("a", 59) + kNUmlaut + "x";
  site.Text(sites::Field::kAddress) = Repeated("b", 59) + kTokyo;
  site.Text(sites::Field::kPassword) = Repeated(kLong, 100);
  site.Text(sites::Field::kComment) = kCafe;
  const std::string out = view::RecordPrintout(site, false);
  const std::string expected =
      "\r\n Name Of Site:      " + Repeated("a", 59) + kNUmlaut + "\r\n\r\n" +
      " Address:           " + Repeated("b", 59) + "\r\n\r\n" + " Type Of Site:      \r\n\r\n" +
      " Username:          \r\n\r\n" + " Password:          " + Repeated(kLong, 30) + "\r\n\r\n" +
      " Comment:           " + kCafe + "\r\n";
  EXPECT_EQ(out, expected);
}

TEST(LongRecordPrintout, AFileInTodaysFormGetsTheUtf8WithLineFeeds) {
  testing_support::TempDir dir;
  testing_support::ScopedChdir in_dir{dir.path()};
  sites::Site site(sites::Layout::kLong);
  site.Text(sites::Field::kSiteName) = kTokyo;
  tk::PrintSettings settings{};
  const std::string file = "printout.txt";
  std::fill(std::begin(settings.file_name), std::end(settings.file_name), ' ');
  std::copy(file.begin(), file.end(), settings.file_name);
  settings.copies = 1;
  ASSERT_TRUE(view::PrintRecord(settings, site, nullptr, platform::PrinterRoutes(),
                                platform::TextForm::kUtf8)
                  .ok());
  const std::string printed = testing_support::ReadBytes(file);
  EXPECT_EQ(printed.substr(0, 1 + 20 + kTokyo.size() + 1),
            "\n Name Of Site:      " + kTokyo + "\n");
  EXPECT_EQ(printed.find('\r'), std::string::npos);
}

}  // namespace
