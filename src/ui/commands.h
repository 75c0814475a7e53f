// The command numbers the resource file gives the program's menu items,
// buttons and hot keys. The toolkit reports them from its event wait.
#pragma once

namespace ui {

inline constexpr int kCmdSave = 10001;  // getsitedata and saveasform: accept
inline constexpr int kCmdCancelForm = 10002;
inline constexpr int kCmdJumpOk = 10003;
inline constexpr int kCmdAddSite = 10004;
inline constexpr int kCmdListSites = 10005;
inline constexpr int kCmdFind = 10006;
inline constexpr int kCmdGoToRecord = 10007;
inline constexpr int kCmdHelpIndex = 10008;
inline constexpr int kCmdExit = 10009;
inline constexpr int kCmdJumpCancel = 10011;
inline constexpr int kCmdFindName = 10012;  // 10012 .. 10018: search modes 1 .. 7
inline constexpr int kCmdFindAll = 10018;
inline constexpr int kCmdPrintOk = 10019;
inline constexpr int kCmdPrintCancel = 10020;
inline constexpr int kCmdListView = 10021;
inline constexpr int kCmdListAdd = 10022;
inline constexpr int kCmdPrint = 10023;
inline constexpr int kCmdListMark = 10024;
inline constexpr int kCmdUnmarkAll = 10025;
inline constexpr int kCmdListDelete = 10026;
inline constexpr int kCmdListEdit = 10027;
inline constexpr int kCmdImport = 10028;
inline constexpr int kCmdListPrint = 10029;
inline constexpr int kCmdSort = 10030;
inline constexpr int kCmdKeep = 10031;
inline constexpr int kCmdDelete = 10032;
inline constexpr int kCmdFindGo = 10033;
inline constexpr int kCmdFindCancel = 10034;
inline constexpr int kCmdFindClose = 10035;
inline constexpr int kCmdImportReplace = 10036;
inline constexpr int kCmdExport = 10037;
inline constexpr int kCmdImportAppend = 10038;
inline constexpr int kCmdOverwriteReplace = 10039;
inline constexpr int kCmdOverwriteAppend = 10040;
inline constexpr int kCmdOpenDataFile = 10041;
inline constexpr int kCmdReadAsUtf8 = 10042;
inline constexpr int kCmdReadAsDos = 10043;
// The answers to sites of an import that a DOS file cannot keep whole.
inline constexpr int kCmdMisfitsLong = 10070;
inline constexpr int kCmdMisfitsCut = 10071;
// The password generator's buttons: the four classes and the look-alikes
// turn on and off; OK puts the candidate in the field, New draws another.
inline constexpr int kCmdGenUpper = 10050;
inline constexpr int kCmdGenLower = 10051;
inline constexpr int kCmdGenDigits = 10052;
inline constexpr int kCmdGenSymbols = 10053;
inline constexpr int kCmdGenLookalikes = 10054;
inline constexpr int kCmdGenOk = 10055;
inline constexpr int kCmdGenNew = 10056;
inline constexpr int kCmdGenCancel = 10057;
// The password report's buttons.
inline constexpr int kCmdReportCheck = 10060;
inline constexpr int kCmdReportView = 10061;
inline constexpr int kCmdReportPrint = 10062;
inline constexpr int kCmdReportClose = 10063;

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
