// The command each item of the built-in resources sends is written in two
// places: LINKVLT.RES and ui/commands.h. The table below ties them: every
// item that sends a command is listed with the constant the program reads
// it by, so a number changed on one side only, or an item added without its
// constant, fails here. Beyond the table, every number the resources send
// must be a command of the program, and every command of the program must
// be sent by some item.
#include "ui/commands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "toolkit/resource/resource_file.h"
#include "toolkit/resource/resource_locator.h"
#include "toolkit/screen/events.h"

namespace ui {
namespace {

enum class Kind { kForm, kMenu, kStatus };

struct Item {
  Kind kind;
  int number;           // of the form, menu or status line
  std::string caption;  // as shown, without the hot-letter marks
  int command;
};

const std::vector<Item>& Expected() {
  static const std::vector<Item> items = {
      {Kind::kForm, kFormSiteData, "Save", kCmdSave},
      {Kind::kForm, kFormSiteData, "Cancel", kCmdCancelForm},
      {Kind::kForm, kFormJump, "OK", kCmdJumpOk},
      {Kind::kForm, kFormJump, "Cancel", kCmdJumpCancel},
      {Kind::kForm, kFormPrint, "OK", kCmdPrintOk},
      {Kind::kForm, kFormPrint, "Cancel", kCmdPrintCancel},
      {Kind::kForm, kFormRecordView, "View", kCmdListView},
      {Kind::kForm, kFormRecordView, "Add", kCmdListAdd},
      {Kind::kForm, kFormRecordView, "Mark", kCmdListMark},
      {Kind::kForm, kFormRecordView, "Delete", kCmdListDelete},
      {Kind::kForm, kFormRecordView, "Edit", kCmdListEdit},
      {Kind::kForm, kFormRecordView, "Print", kCmdListPrint},
      {Kind::kForm, kFormSaveAs, "OK", kCmdSave},
      {Kind::kForm, kFormSaveAs, "Cancel", kCmdCancelForm},
      {Kind::kForm, kFormConfirmDelete, "Yes, delete", kCmdDelete},
      {Kind::kForm, kFormConfirmDelete, "No, keep", kCmdKeep},
      {Kind::kForm, kFormFind, "Find", kCmdFindGo},
      {Kind::kForm, kFormFind, "Cancel", kCmdFindCancel},
      {Kind::kForm, kFormImport, "Append", kCmdImportAppend},
      {Kind::kForm, kFormImport, "Replace", kCmdImportReplace},
      {Kind::kForm, kFormImport, "Cancel", tk::kEvCancel},
      {Kind::kForm, kFormFileExists, "Replace", kCmdOverwriteReplace},
      {Kind::kForm, kFormFileExists, "Append", kCmdOverwriteAppend},
      {Kind::kForm, kFormFileExists, "Cancel", tk::kEvCancel},
      {Kind::kForm, kFormPassphrase, "OK", kCmdSave},
      {Kind::kForm, kFormPassphrase, "Cancel", kCmdCancelForm},
      {Kind::kForm, kFormReading, "UTF-8", kCmdReadAsUtf8},
      {Kind::kForm, kFormReading, "DOS text", kCmdReadAsDos},
      {Kind::kForm, kFormReading, "Cancel", tk::kEvCancel},
      {Kind::kForm, kFormGenerator, "Upper case", kCmdGenUpper},
      {Kind::kForm, kFormGenerator, "Lower case", kCmdGenLower},
      {Kind::kForm, kFormGenerator, "Digits", kCmdGenDigits},
      {Kind::kForm, kFormGenerator, "Symbols", kCmdGenSymbols},
      {Kind::kForm, kFormGenerator, "Leave out look-alikes 0 O o 1 l I |", kCmdGenLookalikes},
      {Kind::kForm, kFormGenerator, "OK", kCmdGenOk},
      {Kind::kForm, kFormGenerator, "New", kCmdGenNew},
      {Kind::kForm, kFormGenerator, "Cancel", kCmdGenCancel},
      {Kind::kForm, kFormPasswordReport, "Check", kCmdReportCheck},
      {Kind::kForm, kFormPasswordReport, "View", kCmdReportView},
      {Kind::kForm, kFormPasswordReport, "Print", kCmdReportPrint},
      {Kind::kForm, kFormPasswordReport, "Close", kCmdReportClose},
      {Kind::kForm, kFormMisfits, "Long layout, whole", kCmdMisfitsLong},
      {Kind::kForm, kFormMisfits, "Cut them", kCmdMisfitsCut},
      {Kind::kForm, kFormMisfits, "Cancel", tk::kEvCancel},
      {Kind::kMenu, kMenuMain, "Add site", kCmdAddSite},
      {Kind::kMenu, kMenuMain, "List sites", kCmdListSites},
      {Kind::kMenu, kMenuMain, "Find", kCmdFind},
      {Kind::kMenu, kMenuMain, "Go to record", kCmdGoToRecord},
      {Kind::kMenu, kMenuMain, "Print", kCmdPrint},
      {Kind::kMenu, kMenuMain, "Unmark all", kCmdUnmarkAll},
      {Kind::kMenu, kMenuMain, "Import", kCmdImport},
      {Kind::kMenu, kMenuMain, "Export", kCmdExport},
      {Kind::kMenu, kMenuMain, "Sort", kCmdSort},
      {Kind::kMenu, kMenuMain, "Open data file", kCmdOpenDataFile},
      {Kind::kMenu, kMenuMain, "Help index", kCmdHelpIndex},
      {Kind::kMenu, kMenuMain, "Exit", kCmdExit},
      // The find menu's modes 1 .. 7 are the run kCmdFindName .. kCmdFindAll.
      {Kind::kMenu, kMenuFind, "Name of site", kCmdFindName},
      {Kind::kMenu, kMenuFind, "Address", kCmdFindName + 1},
      {Kind::kMenu, kMenuFind, "Type of site", kCmdFindName + 2},
      {Kind::kMenu, kMenuFind, "Username", kCmdFindName + 3},
      {Kind::kMenu, kMenuFind, "Password", kCmdFindName + 4},
      {Kind::kMenu, kMenuFind, "Comment", kCmdFindName + 5},
      {Kind::kMenu, kMenuFind, "All fields", kCmdFindAll},
      {Kind::kMenu, kMenuFind, "Close (X)", kCmdFindClose},
      {Kind::kStatus, kStatusLine, "F1 Help", tk::kEvHelp},
      {Kind::kStatus, kStatusLine, "Alt-X Exit", kCmdExit},
  };
  return items;
}

// Every item of the built-in resources that sends a command, as the table
// above writes it.
std::vector<Item> CommandItems(const tk::ResourceFile& resources) {
  std::vector<Item> out;
  for (const auto& [number, form] : resources.forms())
    for (const tk::ControlSpec& control : form.controls)
      if (control.kind == tk::ControlKind::kButton)
        out.push_back({Kind::kForm, number, tk::CaptionText(control.caption), control.command});
  for (const auto& [number, menu] : resources.menus())
    for (const tk::MenuItemSpec& item : menu.items)
      out.push_back({Kind::kMenu, number, tk::CaptionText(item.text), item.command});
  for (const auto& [number, status] : resources.status_lines())
    for (const tk::StatusItemSpec& item : status.items)
      out.push_back({Kind::kStatus, number, tk::CaptionText(item.text), item.command});
  return out;
}

std::string Name(const Item& item) {
  static constexpr const char* kKinds[] = {"form", "menu", "status"};
  return std::string(kKinds[static_cast<int>(item.kind)]) + " " + std::to_string(item.number) +
         " \"" + item.caption + "\"";
}

// The built-in resources' items that send a command; none when the
// resources do not parse (which fails the test that asks).
std::vector<Item> BuiltInItems() {
  auto parsed = tk::ResourceFile::Parse(tk::BuiltinResourceText(), "LINKVLT.RES");
  if (const auto* error = std::get_if<tk::ResourceError>(&parsed)) {
    ADD_FAILURE() << error->ToString();
    return {};
  }
  return CommandItems(std::get<tk::ResourceFile>(parsed));
}

// The toolkit's own codes an item may send in place of a command.
constexpr tk::EventCode kToolkitCodesSent[] = {tk::kEvAccept, tk::kEvCancel, tk::kEvHelp};

TEST(CommandsTest, EveryBuiltInItemSendsTheCommandTheProgramReadsItBy) {
  const std::vector<Item> actual = BuiltInItems();
  ASSERT_FALSE(actual.empty());

  using Key = std::pair<std::string, int>;  // item name, command
  std::set<Key> expected_keys;
  std::set<std::string> expected_names;
  for (const Item& item : Expected()) {
    expected_keys.insert({Name(item), item.command});
    expected_names.insert(Name(item));
  }
  std::set<std::string> found;
  for (const Item& item : actual) {
    found.insert(Name(item));
    if (!expected_names.count(Name(item))) {
      ADD_FAILURE() << Name(item) << " sends " << item.command
                    << " but has no constant in ui/commands.h listed here";
    } else {
      EXPECT_TRUE(expected_keys.count({Name(item), item.command}))
          << Name(item) << " sends " << item.command << ", not its constant's number";
    }
  }
  for (const std::string& name : expected_names)
    EXPECT_TRUE(found.count(name)) << name << " is missing from the built-in resources";
}

TEST(CommandsTest, EveryNumberSentIsACommandOfTheProgramOrAToolkitCode) {
  std::set<int> known(std::begin(kToolkitCodesSent), std::end(kToolkitCodesSent));
  for (const NamedCommand& command : kCommands) known.insert(command.code);
  // The find menu reads its modes as a run of numbers.
  for (int mode = kCmdFindName; mode <= kCmdFindAll; ++mode) known.insert(mode);
  const std::vector<Item> items = BuiltInItems();
  ASSERT_FALSE(items.empty());
  for (const Item& item : items) {
    EXPECT_TRUE(known.count(item.command))
        << Name(item) << " sends " << item.command << ", which is no command of ui/commands.h";
  }
}

TEST(CommandsTest, EveryCommandOfTheProgramIsSentByABuiltInItem) {
  std::set<int> sent;
  for (const Item& item : BuiltInItems()) sent.insert(item.command);
  std::set<int> numbers;
  std::set<std::string_view> names;
  for (const NamedCommand& command : kCommands) {
    EXPECT_TRUE(sent.count(command.code))
        << command.name << " (" << command.code << ") is sent by no item of the built-in resources";
    EXPECT_TRUE(numbers.insert(command.code).second)
        << command.name << " has the number of another command";
    EXPECT_TRUE(names.insert(command.name).second) << command.name << " is listed twice";
  }
}

}  // namespace
}  // namespace ui
