// The command numbers the resource file gives the program's menu items,
// buttons and hot keys, by the names the program reads them by. The toolkit
// reports them as the codes of the events its wait returns.
#pragma once

#include <string_view>

#include "toolkit/screen/events.h"

namespace ui {

inline constexpr tk::EventCode kCmdSave{10001};  // getsitedata and saveasform: accept
inline constexpr tk::EventCode kCmdCancelForm{10002};
inline constexpr tk::EventCode kCmdJumpOk{10003};
inline constexpr tk::EventCode kCmdAddSite{10004};
inline constexpr tk::EventCode kCmdListSites{10005};
inline constexpr tk::EventCode kCmdFind{10006};
inline constexpr tk::EventCode kCmdGoToRecord{10007};
inline constexpr tk::EventCode kCmdHelpIndex{10008};
inline constexpr tk::EventCode kCmdExit{10009};
inline constexpr tk::EventCode kCmdJumpCancel{10011};
inline constexpr tk::EventCode kCmdFindName{10012};  // 10012 .. 10018: search modes 1 .. 7
inline constexpr tk::EventCode kCmdFindAll{10018};
inline constexpr tk::EventCode kCmdPrintOk{10019};
inline constexpr tk::EventCode kCmdPrintCancel{10020};
inline constexpr tk::EventCode kCmdListView{10021};
inline constexpr tk::EventCode kCmdListAdd{10022};
inline constexpr tk::EventCode kCmdPrint{10023};
inline constexpr tk::EventCode kCmdListMark{10024};
inline constexpr tk::EventCode kCmdUnmarkAll{10025};
inline constexpr tk::EventCode kCmdListDelete{10026};
inline constexpr tk::EventCode kCmdListEdit{10027};
inline constexpr tk::EventCode kCmdImport{10028};
inline constexpr tk::EventCode kCmdListPrint{10029};
inline constexpr tk::EventCode kCmdSort{10030};
inline constexpr tk::EventCode kCmdKeep{10031};
inline constexpr tk::EventCode kCmdDelete{10032};
inline constexpr tk::EventCode kCmdFindGo{10033};
inline constexpr tk::EventCode kCmdFindCancel{10034};
inline constexpr tk::EventCode kCmdFindClose{10035};
inline constexpr tk::EventCode kCmdImportReplace{10036};
inline constexpr tk::EventCode kCmdExport{10037};
inline constexpr tk::EventCode kCmdImportAppend{10038};
inline constexpr tk::EventCode kCmdOverwriteReplace{10039};
inline constexpr tk::EventCode kCmdOverwriteAppend{10040};
inline constexpr tk::EventCode kCmdOpenDataFile{10041};
inline constexpr tk::EventCode kCmdReadAsUtf8{10042};
inline constexpr tk::EventCode kCmdReadAsDos{10043};
// The answers to sites of an import that a DOS file cannot keep whole.
inline constexpr tk::EventCode kCmdMisfitsLong{10070};
inline constexpr tk::EventCode kCmdMisfitsCut{10071};
// The password generator's buttons: the four classes and the look-alikes
// turn on and off; OK puts the candidate in the field, New draws another.
inline constexpr tk::EventCode kCmdGenUpper{10050};
inline constexpr tk::EventCode kCmdGenLower{10051};
inline constexpr tk::EventCode kCmdGenDigits{10052};
inline constexpr tk::EventCode kCmdGenSymbols{10053};
inline constexpr tk::EventCode kCmdGenLookalikes{10054};
inline constexpr tk::EventCode kCmdGenOk{10055};
inline constexpr tk::EventCode kCmdGenNew{10056};
inline constexpr tk::EventCode kCmdGenCancel{10057};
// The password report's buttons.
inline constexpr tk::EventCode kCmdReportCheck{10060};
inline constexpr tk::EventCode kCmdReportView{10061};
inline constexpr tk::EventCode kCmdReportPrint{10062};
inline constexpr tk::EventCode kCmdReportClose{10063};

// Every command above, by the name the program reads it by: each must be
// sent by an item of the built-in resources, and every number they send
// must be one of these (or of the find menu's run kCmdFindName ..
// kCmdFindAll, or a toolkit code); tests/ui/commands_test.cc checks both.
// A command added above belongs here too.
struct NamedCommand {
  tk::EventCode code;
  std::string_view name;
};
inline constexpr NamedCommand kCommands[] = {
    {kCmdSave, "kCmdSave"},
    {kCmdCancelForm, "kCmdCancelForm"},
    {kCmdJumpOk, "kCmdJumpOk"},
    {kCmdAddSite, "kCmdAddSite"},
    {kCmdListSites, "kCmdListSites"},
    {kCmdFind, "kCmdFind"},
    {kCmdGoToRecord, "kCmdGoToRecord"},
    {kCmdHelpIndex, "kCmdHelpIndex"},
    {kCmdExit, "kCmdExit"},
    {kCmdJumpCancel, "kCmdJumpCancel"},
    {kCmdFindName, "kCmdFindName"},
    {kCmdFindAll, "kCmdFindAll"},
    {kCmdPrintOk, "kCmdPrintOk"},
    {kCmdPrintCancel, "kCmdPrintCancel"},
    {kCmdListView, "kCmdListView"},
    {kCmdListAdd, "kCmdListAdd"},
    {kCmdPrint, "kCmdPrint"},
    {kCmdListMark, "kCmdListMark"},
    {kCmdUnmarkAll, "kCmdUnmarkAll"},
    {kCmdListDelete, "kCmdListDelete"},
    {kCmdListEdit, "kCmdListEdit"},
    {kCmdImport, "kCmdImport"},
    {kCmdListPrint, "kCmdListPrint"},
    {kCmdSort, "kCmdSort"},
    {kCmdKeep, "kCmdKeep"},
    {kCmdDelete, "kCmdDelete"},
    {kCmdFindGo, "kCmdFindGo"},
    {kCmdFindCancel, "kCmdFindCancel"},
    {kCmdFindClose, "kCmdFindClose"},
    {kCmdImportReplace, "kCmdImportReplace"},
    {kCmdExport, "kCmdExport"},
    {kCmdImportAppend, "kCmdImportAppend"},
    {kCmdOverwriteReplace, "kCmdOverwriteReplace"},
    {kCmdOverwriteAppend, "kCmdOverwriteAppend"},
    {kCmdOpenDataFile, "kCmdOpenDataFile"},
    {kCmdReadAsUtf8, "kCmdReadAsUtf8"},
    {kCmdReadAsDos, "kCmdReadAsDos"},
    {kCmdMisfitsLong, "kCmdMisfitsLong"},
    {kCmdMisfitsCut, "kCmdMisfitsCut"},
    {kCmdGenUpper, "kCmdGenUpper"},
    {kCmdGenLower, "kCmdGenLower"},
    {kCmdGenDigits, "kCmdGenDigits"},
    {kCmdGenSymbols, "kCmdGenSymbols"},
    {kCmdGenLookalikes, "kCmdGenLookalikes"},
    {kCmdGenOk, "kCmdGenOk"},
    {kCmdGenNew, "kCmdGenNew"},
    {kCmdGenCancel, "kCmdGenCancel"},
    {kCmdReportCheck, "kCmdReportCheck"},
    {kCmdReportView, "kCmdReportView"},
    {kCmdReportPrint, "kCmdReportPrint"},
    {kCmdReportClose, "kCmdReportClose"},
};

// Help topics the program opens by number.
inline constexpr int kHelpIndexTopic = 11;
inline constexpr int kRecordViewTopic = 34;

// Resource numbers.
inline constexpr int kFormSiteData = 1;
inline constexpr int kFormJump = 2;
inline constexpr int kFormPrint = 3;
inline constexpr int kFormRecordView = 4;
inline constexpr int kFormSaveAs = 5;
inline constexpr int kFormConfirmDelete = 6;
inline constexpr int kFormFind = 7;
inline constexpr int kFormImport = 8;
inline constexpr int kFormFileExists = 9;
inline constexpr int kFormPassphrase = 10;
inline constexpr int kFormReading = 11;
inline constexpr int kFormGenerator = 12;
inline constexpr int kFormPasswordReport = 13;
inline constexpr int kFormMisfits = 16;
inline constexpr int kMenuMain = 1;
inline constexpr int kMenuFind = 2;
inline constexpr int kStatusLine = 1;

}  // namespace ui
