#include "listing/output_forms.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "listing/exchange/export_command.h"
#include "listing/listing_fixture.h"
#include "toolkit/screen/keys.h"

namespace listing {
namespace {

using listing_testing::FixtureSites;
using listing_testing::kTitleLines;
using testing_support::Exists;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

// PrinterPort as written -> the device printer listings go to.
struct PortCase {
  std::optional<std::string> value;  // nullopt: no such key
  const char* device;
};

class PrinterDeviceTest : public listing_testing::ListingScreenTest {};

TEST_F(PrinterDeviceTest, FromThePrinterPortSetting) {
  const PortCase cases[] = {
      {"1", "LPT1:"},
      {"2", "LPT2:"},
      {"3", "LPT3:"},
      {"4", "LPT1:"},
      {"0", "LPT1:"},
      {"-2", "LPT1:"},
      {"word", "LPT1:"},
      {"", "LPT1:"},
      {std::nullopt, "LPT1:"},
      // Text that reads as 1 to 3 goes in as written.
      {" 2", "LPT 2:"},
      {"2.5", "LPT2.5:"},
      {"3 ", "LPT3 :"},
      {"0.6", "LPT0.6:"},
      {"3.6", "LPT3.6:"},
      {"4.0", "LPT1:"},
  };
  for (const PortCase& c : cases) {
    SCOPED_TRACE(c.value.value_or("(absent)"));
    WriteSettings("[General]\r\nBackups=x.bak\r\n" +
                  (c.value ? "PrinterPort=" + *c.value + "\r\n" : std::string()));
    EXPECT_EQ(ListingPrinterDevice(state), c.device);
  }
}

TEST_F(PrinterDeviceTest, NoSettingsFileMeansLpt1) {
  ASSERT_FALSE(Exists(state.settings_files.beside_program));
  EXPECT_EQ(ListingPrinterDevice(state), "LPT1:");
  state.settings_files.beside_program.clear();
  EXPECT_EQ(ListingPrinterDevice(state), "LPT1:");
}

class OutputFormsTest : public listing_testing::ListingScreenTest {
 protected:
  void SetUp() override {
    WriteSites(FixtureSites());
    listing.printer_routes = routes;
    before = Files();
  }

  bool PrintForm() {
    return Run([&] { RunPrintForm(ui, state, listing); });
  }
  bool SaveAsForm() {
    return Run([&] { RunSaveAsForm(ui, state, listing); });
  }
  bool ExportCommand() {
    return Run([&] { RunExportCommand(ui, state, listing); });
  }
  // Files that appeared since the test began.
  std::set<std::string> NewFiles() const {
    std::set<std::string> added;
    for (const std::string& name : Files())
      if (!before.contains(name)) added.insert(name);
    return added;
  }

  ListingState listing;
  std::set<std::string> before;
};

TEST_F(OutputFormsTest, PrinterChoicePrintsToThePortFromTheSettings) {
  WriteSettings("[General]\r\nPrinterPort=3\r\n");
  ConnectPrinter(3);
  before = Files();
  backend.PushText("p");
  backend.PushAction([&] { EXPECT_TRUE(ScreenHas("(*) Printer")); });
  backend.PushKey(tk::kKeyEnter);
  ASSERT_TRUE(PrintForm());
  const std::string printed = Printed(3);
  EXPECT_TRUE(printed.starts_with(kTitleLines + "Name Of Site")) << printed;
  EXPECT_NE(printed.find("Alpha Archive"), std::string::npos);
  EXPECT_TRUE(printed.ends_with("\f\r\n"));
  EXPECT_TRUE(NewFiles().empty());
  // The progress window named the port; everything is closed again.
  EXPECT_TRUE(ScreenHas("Now Printing to LPT3:"));
  EXPECT_TRUE(toolkit.Windows().empty());
  EXPECT_EQ(listing.target_choice[0], kTargetPrinter);
}

TEST_F(OutputFormsTest, PrinterFallsBackToLpt1) {
  for (const char* port : {"4", "0", "word"}) {
    SCOPED_TRACE(port);
    WriteSettings(std::string("[General]\r\nPrinterPort=") + port + "\r\n");
    ConnectPrinter(1);
    listing.target_choice[0] = kTargetPrinter;
    backend.PushKey(tk::kKeyEnter);
    ASSERT_TRUE(PrintForm());
    EXPECT_NE(Printed(1).find("Zeta Zone"), std::string::npos);
    EXPECT_TRUE(ScreenHas("Now Printing to LPT1:"));
  }
}

TEST_F(OutputFormsTest, ChoiceIsKeptBetweenUsesEvenAfterCancel) {
  backend.PushText("h");
  backend.PushKey(tk::kKeyEsc);
  ASSERT_TRUE(PrintForm());
  EXPECT_TRUE(NewFiles().empty());
  EXPECT_TRUE(toolkit.Windows().empty());

  // The next time the form starts on the HTML choice; Enter goes on to the
  // file name, and the HTML page is written.
  backend.PushAction([&] {
    EXPECT_TRUE(ScreenHas("(*) HTML file"));
    EXPECT_TRUE(ScreenHas("( ) Text file"));
  });
  backend.PushKey(tk::kKeyEnter);
  backend.PushAction([&] { EXPECT_TRUE(ScreenHas("File name:")); });
  backend.PushText("list.htm");
  backend.PushKey(tk::kKeyEnter);
  ASSERT_TRUE(PrintForm());
  EXPECT_EQ(NewFiles(), (std::set<std::string>{"list.htm"}));
  const std::string page = ReadBytes("list.htm");
  EXPECT_TRUE(page.starts_with("<HTML>\r\n<Title>List Of Internet Sites</Title>\r\n"));
  EXPECT_NE(page.find("<Li><A href=\"http://tj.example/?a=1&amp;b=2\">Tom &amp; Jerry "
                      "&quot;Fan&quot; Club</A>\r\n"),
            std::string::npos);
  EXPECT_TRUE(page.ends_with("</UL>\r\n\r\n</Body>\r\n</HTML>\r\n"));
}

TEST_F(OutputFormsTest, TextFileChoiceWritesTheNamedFileReplacingOneThere) {
  WriteBytes("out.txt", std::string(4000, '#'));
  backend.PushText("t");
  backend.PushKey(tk::kKeyEnter);
  backend.PushText("out.txt");
  backend.PushKey(tk::kKeyEnter);
  // No more keys: no overwrite prompt may wait for one.
  ASSERT_TRUE(PrintForm());
  const std::string text = ReadBytes("out.txt");
  EXPECT_TRUE(text.starts_with(kTitleLines + "Name Of Site" + std::string(22, ' ') + "Address"));
  EXPECT_EQ(text.find('#'), std::string::npos);
  EXPECT_TRUE(text.ends_with("\r\n\r\n\r\n"));
  EXPECT_TRUE(toolkit.Windows().empty());
}

TEST_F(OutputFormsTest, NameIsUsedWithoutTrailingSpacesAndAsTyped) {
  listing.target_choice[0] = kTargetTextFile;
  backend.PushText("Listing");  // no extension is added
  backend.PushKey(tk::kKeyEnter);
  ASSERT_TRUE(SaveAsForm());
  EXPECT_EQ(NewFiles(), (std::set<std::string>{"Listing"}));
}

TEST_F(OutputFormsTest, EmptyOrCancelledNameWritesNothing) {
  struct Case {
    const char* label;
    std::string typed;
    int last_key;
  };
  const Case cases[] = {
      {"accepted empty", "", tk::kKeyEnter},
      {"accepted blanks", "   ", tk::kKeyEnter},
      {"cancelled", "out.txt", tk::kKeyEsc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    listing = ListingState();
    listing.printer_routes = routes;
    listing.target_choice[0] = kTargetHtml;
    backend.PushText(c.typed);
    backend.PushKey(c.last_key);
    ASSERT_TRUE(SaveAsForm());
    EXPECT_TRUE(NewFiles().empty());
    EXPECT_FALSE(ScreenHas("Now Printing"));
    EXPECT_TRUE(toolkit.Windows().empty());
  }
}

TEST_F(OutputFormsTest, CancelledSaveAsReturnsThroughPrintForm) {
  backend.PushText("t");
  backend.PushKey(tk::kKeyEnter);
  backend.PushText("gone.txt");
  backend.PushKey(tk::kKeyEsc);
  ASSERT_TRUE(PrintForm());
  EXPECT_TRUE(NewFiles().empty());
  EXPECT_TRUE(toolkit.Windows().empty());
  // The name typed is still in the field the next time.
  backend.PushAction([&] { EXPECT_TRUE(ScreenHas("gone.txt")); });
  backend.PushKey(tk::kKeyEnter);
  ASSERT_TRUE(SaveAsForm());
  EXPECT_EQ(NewFiles(), (std::set<std::string>{"gone.txt"}));
}

TEST_F(OutputFormsTest, ExportModeExportsInsteadOfListing) {
  listing.target_choice[0] = kTargetHtml;
  backend.PushText("export.txt");
  backend.PushKey(tk::kKeyEnter);
  ASSERT_TRUE(ExportCommand());
  EXPECT_EQ(NewFiles(), (std::set<std::string>{"export.txt"}));
  std::string expected;
  for (const auto& site : FixtureSites())
    for (const std::string& field : site) expected += field + "\r\n";
  EXPECT_EQ(ReadBytes("export.txt"), expected);
  EXPECT_FALSE(ScreenHas("Now Printing"));
}

}  // namespace
}  // namespace listing
