// One scenario per main-menu command and per screen, on the installed
// program in a real terminal (tmux at 80 x 25): the keys a user presses, what
// the screen then shows, and the bytes of every file the program writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/scenario_support.h"

namespace scenarios {
namespace {

using testing_support::FileMode;

const Site kAlpha{"alpha", "http://alpha.example", "news", "anna", "pw-alpha", "first site"};
const Site kBravo{"bravo", "http://bravo.example", "shop", "bert", "pw-bravo", "second site"};
const Site kCharlie{"charlie", "http://charlie.example", "mail", "carl", "pw-charlie", "third"};
const Site kDelta{"delta", "http://delta.example", "blog", "dora", "pw-delta", "fourth"};

// The printout of one site to a file: an empty line, then its six fields at
// full width under 20-column labels, with empty lines between.
std::string RecordPrintout(const Site& s) {
  return CrLf({"", Field(" Name Of Site:", 20) + Field(s.name, 32), "",
               Field(" Address:", 20) + Field(s.address, 60), "",
               Field(" Type Of Site:", 20) + Field(s.type, 15), "",
               Field(" Username:", 20) + Field(s.user, 15), "",
               Field(" Password:", 20) + Field(s.password, 15), "",
               Field(" Comment:", 20) + Field(s.comment, 55)});
}

TEST_F(ScenarioTest, AddSiteTypesSixFieldsAndSavesItInSortedPlace) {
  WriteBytes(File("SITES.DAT"), Table({kAlpha, kCharlie}));
  ASSERT_TRUE(Start("SITES.DAT"));
  ASSERT_TRUE(Shows("Number of sites: 2"));
  Press("a");
  ASSERT_TRUE(Shows("Site Details"));
  // The type is exactly its field's 15 columns: nothing may spill over.
  const Site added{"bravo",   "http://bravo.example/login", "abcdefghijklmno", "bert",
                   "s3cr3t!", "a comment with spaces"};
  Type(added.name);
  Press("Tab");
  Type(added.address);
  Press("Tab");
  Type(added.type);
  Press("Tab");
  Type(added.user);
  Press("Tab");
  Type(added.password);
  ASSERT_TRUE(Shows("Password:      *******  "));
  EXPECT_EQ(tmux.Capture().find(added.password), std::string::npos) << tmux.Capture();
  Press("Tab");
  Type(added.comment);
  ASSERT_TRUE(Shows(added.comment));
  Press("Enter");
  ASSERT_TRUE(Hides("Site Details"));
  EXPECT_TRUE(Shows("Number of sites: 3"));
  EXPECT_TRUE(FileHolds(File("SITES.DAT"), Table({kAlpha, added, kCharlie})));
  Press("x");
  ASSERT_EQ(ExitStatus(), 0);
  EXPECT_EQ(ReadBytes(File("SITES.DAT")), Table({kAlpha, added, kCharlie}));
}

TEST_F(ScenarioTest, SiteListButtonsViewAddMarkEditAndPrint) {
  WriteBytes(File("SITES.DAT"), Table({kAlpha, kBravo, kCharlie}));
  ASSERT_TRUE(Start("SITES.DAT"));
  Press("l");
  ASSERT_TRUE(Shows("\u2502 3 charlie"));
  Press("Down");

  // View opens the record view on the selected line; Esc comes back.
  Press("v");
  ASSERT_TRUE(Shows("Viewing Record # 2 of  3"));
  EXPECT_TRUE(Shows("Name Of Site:    bravo"));
  // Paging there moves the list's selection to the site last shown.
  Press("n");
  ASSERT_TRUE(Shows("Viewing Record # 3 of  3"));
  Press("Escape");
  ASSERT_TRUE(Shows("Site List"));
  Press("v");
  ASSERT_TRUE(Shows("Viewing Record # 3 of  3"));
  Press("b");
  ASSERT_TRUE(Shows("Viewing Record # 2 of  3"));
  Press("Enter");
  ASSERT_TRUE(Shows("Site List"));

  // Add opens the empty entry form; Cancel adds nothing.
  Press("a");
  ASSERT_TRUE(Shows("Site Details"));
  Type("never saved");
  Press("Escape");
  ASSERT_TRUE(Hides("Site Details"));
  EXPECT_EQ(ReadBytes(File("SITES.DAT")), Table({kAlpha, kBravo, kCharlie}));
  EXPECT_EQ(tmux.Capture().find("never saved"), std::string::npos) << tmux.Capture();

  // Mark puts a star before the selected line, and nothing in the file.
  Press("m");
  ASSERT_TRUE(Shows("\u2502* 2 bravo"));

  // Edit opens the selected site; its new comment is written over it in place.
  Press("e");
  ASSERT_TRUE(Shows("Site Details"));
  ASSERT_TRUE(Shows("Comment:       second site"));
  for (int i = 0; i < 5; ++i) Press("Tab");
  Type("edited from the list");
  Press("Enter");
  ASSERT_TRUE(Hides("Site Details"));
  Site edited = kBravo;
  edited.comment = "edited from the list";
  EXPECT_TRUE(FileHolds(File("SITES.DAT"), Table({kAlpha, edited, kCharlie})));
  EXPECT_TRUE(Shows("\u2502* 2 bravo"));  // still marked after the edit

  // Print opens the listing form over the list; Cancel writes nothing.
  Press("p");
  ASSERT_TRUE(Shows("Print Listing"));
  EXPECT_TRUE(Shows("Where should the listing go?"));
  Press("Escape");
  ASSERT_TRUE(Hides("Print Listing"));
  EXPECT_TRUE(Shows("Site List"));

  Press("Escape");
  ASSERT_TRUE(Hides("Site List"));
  Press("x");
  ASSERT_EQ(ExitStatus(), 0);
  EXPECT_EQ(ReadBytes(File("SITES.DAT")), Table({kAlpha, edited, kCharlie}));
}

// Each word stands in one field of each site, a different field each time,
// so a search in the wrong field finds another site or more than one.
const std::vector<Site> kColours = {
    {"red site", "http://green.example", "blue", "amber", "violet1", "cyan notes"},
    {"green site", "http://blue.example", "amber", "violet", "cyan22", "red notes"},
    {"blue site", "http://amber.example", "violet", "cyan", "red333", "green notes"},
};

struct FindCase {
  const char* label;
  const char* menu_key;  // the find menu's hot letter
  const char* text;
  int record;  // the one site found; 0: none
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.label; }

class FindTest : public ScenarioTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindTest, ShowsTheOneMatchAndTheSummary) {
  const FindCase& c = GetParam();
  WriteBytes(File("SITES.DAT"), Table(kColours));
  ASSERT_TRUE(Start("SITES.DAT"));
  Press("f");
  ASSERT_TRUE(Shows("Find In"));
  Press(c.menu_key);
  ASSERT_TRUE(Shows("Search for:"));
  Type(c.text);
  Press("Enter");
  if (c.record > 0) {
    ASSERT_TRUE(Shows("Viewing Record # " + std::to_string(c.record) + " of  3"));
    EXPECT_TRUE(Shows("Name Of Site:    " + kColours[c.record - 1].name));
    Press("Enter");
    ASSERT_TRUE(Shows("Search Complete"));
    EXPECT_TRUE(Shows(std::string("Found  1 matches containing '") + c.text + "'"));
  } else {
    ASSERT_TRUE(Shows("Search Complete"));
    EXPECT_TRUE(Shows("Search string not found"));
    EXPECT_EQ(tmux.Capture().find("Viewing Record"), std::string::npos);
  }
  Press("Space");
  ASSERT_TRUE(Hides("Search Complete"));
  EXPECT_TRUE(Hides("Find In"));
  EXPECT_EQ(ReadBytes(File("SITES.DAT")), Table(kColours));
}

INSTANTIATE_TEST_SUITE_P(
    EachMode, FindTest,
    ::testing::Values(FindCase{"Name", "n", "RED", 1}, FindCase{"Address", "a", "Amber", 3},
                      FindCase{"Type", "t", "violet", 3}, FindCase{"Username", "u", "amber", 1},
                      FindCase{"Password", "p", "Cyan", 2}, FindCase{"Comment", "c", "green", 3},
                      FindCase{"AllFields", "l", "YAN2", 2},
                      FindCase{"NameWithNoMatch", "n", "violet", 0}),
    [](const ::testing::TestParamInfo<FindCase>& param) { return std::string(param.param.label); });

TEST_F(ScenarioTest, FindShowsEveryMatchInTurnAndEscStopsThePass) {
  WriteBytes(File("SITES.DAT"), Table(kColours));
  ASSERT_TRUE(Start("SITES.DAT"));
  Press("f");
  ASSERT_TRUE(Shows("Find In"));
  Press("n");
  ASSERT_TRUE(Shows("Search for:"));
  Type("Site");
  Press("Enter");
  for (int record = 1; record <= 3; ++record) {
    ASSERT_TRUE(Shows("Viewing Record # " + std::to_string(record) + " of  3"));
    Press("Enter");
  }
  ASSERT_TRUE(Shows("Found  3 matches containing 'Site'"));
  Press("Space");
  ASSERT_TRUE(Hides("Search Complete"));

  // The form keeps the last string. Esc on a match ends the pass with no
  // summary.
  Press("f");
  ASSERT_TRUE(Shows("Find In"));
  Press("n");
  ASSERT_TRUE(Shows("Search for: Site"));
  Press("Enter");
  ASSERT_TRUE(Shows("Viewing Record # 1 of  3"));
  Press("Escape");
  ASSERT_TRUE(Hides("Viewing Record"));
  EXPECT_TRUE(Hides("Find In"));
  EXPECT_EQ(tmux.Capture().find("Search Complete"), std::string::npos) << tmux.Capture();
  EXPECT_TRUE(Shows("Main Menu"));
}

TEST_F(ScenarioTest, GoToRecordReadsTheNumberOrGivesTheNotice) {
  WriteBytes(File("SITES.DAT"), Table({kAlpha, kBravo, kCharlie, kDelta}));
  ASSERT_TRUE(Start("SITES.DAT"));
  const struct {
    const char* entry;
    int record;  // the site the view opens on; 0: the notice
  } entries[] = {
      {"9", 0}, {"0", 0},   {"5", 0},   {"-1", 0},   {"abc", 0},
      {"4", 4}, {"2.5", 2}, {"3.5", 4}, {"3abc", 3}, {" 1", 1},
  };
  for (const auto& e : entries) {
    SCOPED_TRACE(e.entry);
    Press("g");
    ASSERT_TRUE(Shows("Record number:"));
    Type(e.entry);
    Press("Enter");
    if (e.record == 0) {
      // The number text stands in the notice as held: eight columns.
      ASSERT_TRUE(Shows("Record " + Field(e.entry, 8) + " not found"));
      EXPECT_EQ(tmux.Capture().find("Viewing Record"), std::string::npos);
      Press("Space");
      ASSERT_TRUE(Hides("not found"));
    } else {
      ASSERT_TRUE(Shows("Viewing Record # " + std::to_string(e.record) + " of  4"));
      Press("Escape");
      ASSERT_TRUE(Hides("Viewing Record"));
    }
    ASSERT_TRUE(Hides("Record number:"));
  }
  EXPECT_TRUE(Shows("Number of sites: 4"));
  EXPECT_EQ(ReadBytes(File("SITES.DAT")), Table({kAlpha, kBravo, kCharlie, kDelta}));
}

TEST_F(ScenarioTest, RecordViewPagesMarksRevealsAndPrintsToAFile) {
  WriteBytes(File("SITES.DAT"), Table({kAlpha, kBravo, kCharlie, kDelta}));
  ASSERT_TRUE(Start("SITES.DAT"));
  Press("l");
  ASSERT_TRUE(Shows("\u2502 1 alpha"));
  Press("Enter");
  ASSERT_TRUE(Shows("Viewing Record # 1 of  4"));

  const struct {
    const char* key;
    int record;
  } pages[] = {{"n", 2}, {"b", 1}, {"End", 4}, {"Home", 1}, {"NPage", 2}, {"n", 3}, {"PPage", 2}};
  const Site* table[] = {&kAlpha, &kBravo, &kCharlie, &kDelta};
  for (const auto& page : pages) {
    SCOPED_TRACE(page.key);
    Press(page.key);
    ASSERT_TRUE(Shows("Viewing Record # " + std::to_string(page.record) + " of  4"));
    EXPECT_TRUE(Shows("Name Of Site:    " + table[page.record - 1]->name));
  }

  Press("m");
  ASSERT_TRUE(Shows("MARKED"));
  Press("m");
  ASSERT_TRUE(Hides("MARKED"));

  EXPECT_TRUE(Shows("Password:        ********"));
  Press("r");
  ASSERT_TRUE(Shows("Password:        pw-bravo"));
  Press("r");
  ASSERT_TRUE(Hides("pw-bravo"));
  EXPECT_TRUE(Shows("Password:        ********"));

  // Print dialog: port, existing-file choice, then the output file.
  Press("p");
  ASSERT_TRUE(Shows("Output file"));
  Press("Tab");
  Press("Tab");
  Type("REC.TXT");
  Press("Enter");
  ASSERT_TRUE(Hides("Output file"));
  EXPECT_TRUE(FileHolds(File("REC.TXT"), RecordPrintout(kBravo)));
  EXPECT_EQ(FileMode(File("REC.TXT")), 0600);
  EXPECT_TRUE(Shows("Viewing Record # 2 of  4"));

  Press("Enter");
  ASSERT_TRUE(Hides("Viewing Record"));
  EXPECT_TRUE(Shows("Site List"));
  EXPECT_EQ(ReadBytes(File("SITES.DAT")), Table({kAlpha, kBravo, kCharlie, kDelta}));
}

TEST_F(ScenarioTest, RecordViewEditsDeletesAndAdds) {
  WriteBytes(File("SITES.DAT"), Table({kAlpha, kBravo, kCharlie, kDelta}));
  ASSERT_TRUE(Start("SITES.DAT"));
  Press("g");
  ASSERT_TRUE(Shows("Record number:"));
  Type("2");
  Press("Enter");
  ASSERT_TRUE(Shows("Viewing Record # 2 of  4"));

  // Edit: the form starts from the site shown; the record changes in place.
  Press("e");
  ASSERT_TRUE(Shows("Site Details"));
  ASSERT_TRUE(Shows("Name Of Site:  bravo"));
  Press("Tab");
  Type("http://new.example");
  Press("Enter");
  ASSERT_TRUE(Hides("Site Details"));
  EXPECT_TRUE(Shows("Address:         http://new.example"));
  Site edited = kBravo;
  edited.address = "http://new.example";
  EXPECT_TRUE(FileHolds(File("SITES.DAT"), Table({kAlpha, edited, kCharlie, kDelta})));

  // Delete asks first; No keeps the site, Yes deletes it and the next site
  // moves into its number.
  Press("d");
  ASSERT_TRUE(Shows("Delete the selected or marked sites?"));
  Press("n");
  ASSERT_TRUE(Hides("Confirm Delete"));
  EXPECT_EQ(ReadBytes(File("SITES.DAT")), Table({kAlpha, edited, kCharlie, kDelta}));
  Press("d");
  ASSERT_TRUE(Shows("Delete the selected or marked sites?"));
  Press("Enter");
  ASSERT_TRUE(Shows("Viewing Record # 2 of  3"));
  EXPECT_TRUE(Shows("Name Of Site:    charlie"));
  EXPECT_TRUE(Shows("Number of sites: 3"));
  EXPECT_TRUE(FileHolds(File("SITES.DAT"), Table({kAlpha, kCharlie, kDelta})));
  EXPECT_FALSE(Exists(File("linkvlt.$$$")));

  // Add from the view: saved at its sorted place; the title counts it.
  Press("a");
  ASSERT_TRUE(Shows("Site Details"));
  Type("able");
  Press("Tab");
  Type("http://able.example");
  Press("Enter");
  ASSERT_TRUE(Shows("Viewing Record # 2 of  4"));
  // The view keeps what it showed until the next page move.
  EXPECT_TRUE(Shows("Name Of Site:    charlie"));
  EXPECT_TRUE(Shows("Number of sites: 4"));
  const Site able{"able", "http://able.example", "", "", "", ""};
  EXPECT_TRUE(FileHolds(File("SITES.DAT"), Table({able, kAlpha, kCharlie, kDelta})));

  Press("Home");
  ASSERT_TRUE(Shows("Name Of Site:    able"));
  Press("Escape");
  ASSERT_TRUE(Hides("Viewing Record"));
  Press("x");
  ASSERT_EQ(ExitStatus(), 0);
  EXPECT_EQ(ReadBytes(File("SITES.DAT")), Table({able, kAlpha, kCharlie, kDelta}));
}

TEST_F(ScenarioTest, PrintWritesTheTextAndTheHtmlListing) {
  const Site fish{"Fish & Chips", "http://fish.example/?a=1&b=2", "food", "", "", ""};
  WriteBytes(File("SITES.DAT"), Table({fish, kAlpha}));
  const std::string text_listing =
      CrLf({"", "", "List Of Internet Sites", "", "Name Of Site" + std::string(22, ' ') + "Address",
            std::string(92, '-'), Field(fish.name, 32) + Field(fish.address, 60),
            Field(kAlpha.name, 32) + Field(kAlpha.address, 60), "", ""});
  const std::string html_listing =
      CrLf({"<HTML>", "<Title>List Of Internet Sites</Title>", "</Head>", "", "<Body>",
            "<H1>List Of Internet Sites Generated By Linkvault</H1>", "", "<UL>",
            "<Li><A href=\"http://fish.example/?a=1&amp;b=2\">Fish &amp; Chips</A>",
            "<Li><A href=\"http://alpha.example\">alpha</A>", "</UL>", "", "</Body>", "</HTML>"});
  const struct {
    const char* choice;  // the target's hot letter in the listing form
    const char* name;
    const std::string& bytes;
  } listings[] = {{"t", "LIST.TXT", text_listing}, {"h", "LIST.HTM", html_listing}};

  ASSERT_TRUE(Start("SITES.DAT"));
  for (const auto& listing : listings) {
    SCOPED_TRACE(listing.name);
    Press("p");
    ASSERT_TRUE(Shows("Print Listing"));
    Press(listing.choice);
    Press("Enter");
    ASSERT_TRUE(Shows("File name:"));
    Type(listing.name);
    Press("Enter");
    ASSERT_TRUE(Hides("Print Listing"));
    EXPECT_TRUE(FileHolds(File(listing.name), listing.bytes));
  }
  EXPECT_EQ(ReadBytes(File("SITES.DAT")), Table({fish, kAlpha}));
}

const Site kLongName{std::string(40, 'L'), "http://long.example", "t", "u", "p", "c"};

struct ImportCase {
  const char* label;
  const char* key;  // Append or Replace in the import form
  std::vector<Site> table_after;
};

void PrintTo(const ImportCase& c, std::ostream* os) { *os << c.label; }

class ImportTest : public ScenarioTest, public ::testing::WithParamInterface<ImportCase> {};

TEST_P(ImportTest, ReadsThreeSitesFromTheChosenFile) {
  const ImportCase& c = GetParam();
  WriteBytes(File("SITES.DAT"), Table({kDelta, kAlpha}));
  // The first name is longer than its field: it is cut to 32 characters.
  WriteBytes(File("IN.TXT"), SixLines({kLongName, kBravo, kCharlie}));
  ASSERT_TRUE(Start("SITES.DAT"));
  Press("i");
  ASSERT_TRUE(Shows("replace all your sites?"));
  Press(c.key);
  ASSERT_TRUE(Shows("Import Which File"));
  Type("IN.TXT");
  Press("Enter");
  ASSERT_TRUE(Shows("does not fit this DOS data file"));
  Press("u");
  ASSERT_TRUE(Shows("Import Complete!"));
  EXPECT_TRUE(Shows("Imported  3 records."));
  Press("Space");
  ASSERT_TRUE(Hides("Import Complete!"));
  EXPECT_TRUE(Shows("Number of sites: " + std::to_string(c.table_after.size())));
  EXPECT_TRUE(FileHolds(File("SITES.DAT"), Table(c.table_after)));
  EXPECT_EQ(ReadBytes(File("IN.TXT")), SixLines({kLongName, kBravo, kCharlie}));
}

INSTANTIATE_TEST_SUITE_P(
    BothModes, ImportTest,
    ::testing::Values(ImportCase{"Append", "a", {kDelta, kAlpha, kLongName, kBravo, kCharlie}},
                      ImportCase{"Replace", "r", {kLongName, kBravo, kCharlie}}),
    [](const ::testing::TestParamInfo<ImportCase>& param) {
      return std::string(param.param.label);
    });

TEST_F(ScenarioTest, ImportOfAMissingFileReportsItAndChangesNothing) {
  WriteBytes(File("SITES.DAT"), Table({kDelta, kAlpha}));
  ASSERT_TRUE(Start("SITES.DAT"));
  Press("i");
  ASSERT_TRUE(Shows("replace all your sites?"));
  Press("r");
  ASSERT_TRUE(Shows("Import Which File"));
  Type("NOPE.TXT");
  Press("Enter");
  ASSERT_TRUE(Shows("Error in opening file NOPE.TXT"));
  Press("Space");
  ASSERT_TRUE(Hides("Error in opening file"));
  EXPECT_TRUE(Shows("Number of sites: 2"));
  EXPECT_EQ(ReadBytes(File("SITES.DAT")), Table({kDelta, kAlpha}));
  EXPECT_FALSE(Exists(File("NOPE.TXT")));
}

// Replace with a file that holds no sites: the table stays, on the screen
// and in the file, also once the program has ended (an emptied table would
// have been deleted at exit), and no copy of it is made.
TEST_F(ScenarioTest, AnEmptyFileImportedWithReplaceLeavesTheTable) {
  WriteBytes(File("SITES.DAT"), Table({kDelta, kAlpha}));
  WriteBytes(File("EMPTY.TXT"), "");
  ASSERT_TRUE(Start("SITES.DAT"));
  Press("i");
  ASSERT_TRUE(Shows("replace all your sites?"));
  Press("r");
  ASSERT_TRUE(Shows("Import Which File"));
  Type("EMPTY.TXT");
  Press("Enter");
  ASSERT_TRUE(Shows("EMPTY.TXT holds no sites; nothing was changed"));
  EXPECT_EQ(tmux.Capture().find("Import Complete!"), std::string::npos);
  Press("Space");
  ASSERT_TRUE(Hides("holds no sites"));
  EXPECT_TRUE(Shows("Number of sites: 2"));
  Press("x");
  ASSERT_EQ(ExitStatus(), 0);
  EXPECT_EQ(ReadBytes(File("SITES.DAT")), Table({kDelta, kAlpha}));
  EXPECT_FALSE(Exists(File("SITES.DAT.old")));
}

TEST_F(ScenarioTest, ExportAsksBeforeTouchingAnExistingFile) {
  WriteBytes(File("SITES.DAT"), Table({kAlpha, kBravo}));
  const std::string one_copy = SixLines({kAlpha, kBravo});
  ASSERT_TRUE(Start("SITES.DAT"));

  Press("e");
  ASSERT_TRUE(Shows("File name:"));
  Type("OUT.TXT");
  Press("Enter");
  ASSERT_TRUE(Hides("File name:"));
  ASSERT_TRUE(FileHolds(File("OUT.TXT"), one_copy));
  EXPECT_EQ(FileMode(File("OUT.TXT")), 0600);

  // The name field keeps the last name, so Enter exports to it again. Enter
  // in the prompt itself chooses nothing: one of the three must be taken.
  const struct {
    std::vector<std::string> keys;
    std::string after;
  } answers[] = {
      {{"a"}, one_copy + one_copy},
      {{"Enter", "c"}, one_copy + one_copy},
      {{"r"}, one_copy},
      {{"Escape"}, one_copy},
  };
  for (const auto& answer : answers) {
    SCOPED_TRACE(answer.keys.back());
    Press("e");
    ASSERT_TRUE(Shows("File name: OUT.TXT"));
    Press("Enter");
    ASSERT_TRUE(Shows("The file exists. Replace or append?"));
    for (const auto& key : answer.keys) Press(key);
    ASSERT_TRUE(Hides("File Exists"));
    EXPECT_TRUE(FileHolds(File("OUT.TXT"), answer.after));
  }
  EXPECT_EQ(ReadBytes(File("SITES.DAT")), Table({kAlpha, kBravo}));
}

TEST_F(ScenarioTest, MarkedSitesAloneAreExportedAndListed) {
  WriteBytes(File("SITES.DAT"), Table({kAlpha, kBravo, kCharlie}));
  ASSERT_TRUE(Start("SITES.DAT"));
  Press("l");
  ASSERT_TRUE(Shows("\u2502 1 alpha"));
  tmux.SendKeys({"Down", "Space"});
  ASSERT_TRUE(Shows("\u2502* 2 bravo"));
  Press("Escape");
  ASSERT_TRUE(Hides("Site List"));

  Press("e");
  ASSERT_TRUE(Shows("File name:"));
  Type("MARKED.TXT");
  Press("Enter");
  EXPECT_TRUE(FileHolds(File("MARKED.TXT"), SixLines({kBravo})));

  Press("p");
  ASSERT_TRUE(Shows("Print Listing"));
  Press("t");
  Press("Enter");
  ASSERT_TRUE(Shows("File name:"));
  Type("MARKED.LST");
  Press("Enter");
  EXPECT_TRUE(FileHolds(
      File("MARKED.LST"),
      CrLf({"", "", "List Of Internet Sites", "", "Name Of Site" + std::string(22, ' ') + "Address",
            std::string(92, '-'), Field(kBravo.name, 32) + Field(kBravo.address, 60), "", ""})));
  EXPECT_EQ(ReadBytes(File("SITES.DAT")), Table({kAlpha, kBravo, kCharlie}));
}

// A new user's way in and out: settings of their own with LF line ends
// name the data file and ask for UTF-8, a browser's CSV export comes in,
// and the sites leave as CSV and as six UTF-8 lines.
TEST_F(ScenarioTest, SitesComeFromACsvExportAndLeaveAsUtf8UnderTheUsersSettings) {
  std::filesystem::create_directories(UserConfig("linkvlt"));
  WriteBytes(UserConfig("linkvlt/LINKVLT.INI"), "[General]\nDataFile=MINE.DAT\nTextFiles=UTF-8\n");
  WriteBytes(File("logins.csv"),
             "name,url,username,password,note\n"
             "Caf\xC3\xA9,https://cafe.example,me,\"p,w\",\"two\nlines\"\n");
  ASSERT_TRUE(Start(""));
  ASSERT_TRUE(Shows("Data File: MINE.DAT"));
  Press("i");
  ASSERT_TRUE(Shows("replace all your sites?"));
  Press("a");
  ASSERT_TRUE(Shows("Import Which File"));
  Type("logins.csv");
  Press("Enter");
  ASSERT_TRUE(Shows("Imported  1 records."));
  Press("Space");
  ASSERT_TRUE(Shows("Number of sites: 1"));
  const Site cafe{"Caf\x82", "https://cafe.example", "", "me", "p,w", "two lines"};
  EXPECT_TRUE(FileHolds(File("MINE.DAT"), Table({cafe})));

  for (const auto& [name, bytes] :
       {std::pair<std::string, std::string>{"out.csv",
                                            "Title,URL,Username,Password,Notes,Group\n"
                                            "Caf\xC3\xA9,https://cafe.example,me,\"p,w\","
                                            "two lines,\n"},
        {"out.txt", "Caf\xC3\xA9\nhttps://cafe.example\n\nme\np,w\ntwo lines\n"}}) {
    SCOPED_TRACE(name);
    Press("e");
    ASSERT_TRUE(Shows("File name:"));
    Type(name);
    Press("Enter");
    ASSERT_TRUE(Hides("File name:"));
    EXPECT_TRUE(FileHolds(File(name), bytes));
  }
  Press("x");
  ASSERT_EQ(ExitStatus(), 0);
  EXPECT_EQ(ReadBytes(File("MINE.DAT")), Table({cafe}));
  EXPECT_FALSE(Exists(File("LINKVLT.DAT")));
}

TEST_F(ScenarioTest, SortOrdersTheFileByItsBytes) {
  // Upper case before lower case; the same name ordered by its address.
  const Site beta2{"beta", "http://2", "", "", "", ""};
  const Site upper{"Beta", "http://9", "", "", "", ""};
  const Site lower{"alpha", "http://9", "", "", "", ""};
  const Site beta1{"beta", "http://1", "", "", "", ""};
  WriteBytes(File("SITES.DAT"), Table({beta2, upper, lower, beta1}));
  ASSERT_TRUE(Start("SITES.DAT"));
  Press("s");
  ASSERT_TRUE(Shows("Sort Complete!"));
  EXPECT_TRUE(FileHolds(File("SITES.DAT"), Table({upper, lower, beta1, beta2})));
  Press("Space");
  ASSERT_TRUE(Hides("Sort Complete!"));
  EXPECT_TRUE(Shows("Number of sites: 4"));
}

TEST_F(ScenarioTest, UnmarkAllClearsTheMarksOfTheList) {
  WriteBytes(File("SITES.DAT"), Table({kAlpha, kBravo, kCharlie}));
  ASSERT_TRUE(Start("SITES.DAT"));
  Press("l");
  ASSERT_TRUE(Shows("\u2502 1 alpha"));
  tmux.SendKeys({"Space", "Down", "Down", "Space"});
  ASSERT_TRUE(Shows("\u2502* 3 charlie"));
  ASSERT_TRUE(Shows("\u2502* 1 alpha"));
  Press("Escape");
  ASSERT_TRUE(Hides("Site List"));

  Press("u");
  ASSERT_TRUE(Shows("All records are now unmarked"));
  Press("Space");
  ASSERT_TRUE(Hides("All records are now unmarked"));

  Press("l");
  ASSERT_TRUE(Shows("\u2502 1 alpha"));
  EXPECT_TRUE(Shows("\u2502 3 charlie"));
  EXPECT_EQ(tmux.Capture().find("\u2502*"), std::string::npos) << tmux.Capture();
  EXPECT_EQ(ReadBytes(File("SITES.DAT")), Table({kAlpha, kBravo, kCharlie}));
}

// The filter line narrows the list as the user types, counts what it shows,
// and Esc gives the whole list back.
TEST_F(ScenarioTest, TheFilterLineNarrowsTheListAsYouType) {
  WriteBytes(File("SITES.DAT"), Table({kAlpha, kBravo, kCharlie}));
  ASSERT_TRUE(Start("SITES.DAT"));
  Press("l");
  ASSERT_TRUE(Shows("\u2502 1 alpha"));
  Press("/");
  Type("AR");  // charlie and carl; no other site holds it in any case
  ASSERT_TRUE(Shows("1 of 3 sites"));
  EXPECT_TRUE(Shows("Filter: AR"));
  EXPECT_TRUE(Shows("\u2502 3 charlie"));
  EXPECT_TRUE(Hides("\u2502 1 alpha"));
  Press("Escape");
  ASSERT_TRUE(Hides("Filter: AR"));
  EXPECT_TRUE(Shows("\u2502 1 alpha"));
  EXPECT_TRUE(Shows("\u2502 2 bravo"));
  EXPECT_EQ(ReadBytes(File("SITES.DAT")), Table({kAlpha, kBravo, kCharlie}));
}

TEST_F(ScenarioTest, OpenDataFileSwitchesToTheChosenFile) {
  WriteBytes(File("FIRST.DAT"), Table({kAlpha}));
  WriteBytes(File("OTHER.DAT"), Table({kBravo, kCharlie, kDelta}));
  ASSERT_TRUE(Start("FIRST.DAT"));
  ASSERT_TRUE(Shows("Data File: FIRST.DAT"));
  EXPECT_TRUE(Shows("Number of sites: 1"));
  Press("o");
  ASSERT_TRUE(Shows("Open New Data File"));
  Type("OTHER.DAT");
  Press("Enter");
  ASSERT_TRUE(Shows("Data File: OTHER.DAT"));
  EXPECT_TRUE(Shows("Number of sites: 3"));
  Press("l");
  ASSERT_TRUE(Shows("\u2502 1 bravo"));
  EXPECT_TRUE(Shows("\u2502 3 delta"));
  Press("Escape");
  ASSERT_TRUE(Hides("Site List"));
  Press("x");
  ASSERT_EQ(ExitStatus(), 0);
  EXPECT_EQ(ReadBytes(File("FIRST.DAT")), Table({kAlpha}));
  EXPECT_EQ(ReadBytes(File("OTHER.DAT")), Table({kBravo, kCharlie, kDelta}));
}

TEST_F(ScenarioTest, OpenDataFileThatCannotBeOpenedEndsTheProgram) {
  WriteBytes(File("FIRST.DAT"), Table({kAlpha}));
  ASSERT_TRUE(Start("FIRST.DAT"));
  Press("o");
  ASSERT_TRUE(Shows("Open New Data File"));
  Type("nofolder/OTHER.DAT");
  Press("Enter");
  ASSERT_TRUE(Shows("Error in opening file nofolder/OTHER.DAT"));
  Press("Space");
  ASSERT_EQ(ExitStatus(), 0);
  EXPECT_EQ(ReadBytes(File("FIRST.DAT")), Table({kAlpha}));
  EXPECT_FALSE(Exists(File("nofolder")));
}

TEST_F(ScenarioTest, HelpOnAMenuItemAndTheIndexWithItsLinks) {
  WriteBytes(File("SITES.DAT"), Table({kAlpha}));
  ASSERT_TRUE(Start("SITES.DAT"));
  const auto title = [&] {
    std::string shown;
    PollUntil([&] { return !(shown = HelpPageTitle(tmux.CaptureLines())).empty(); });
    return shown;
  };
  const auto title_becomes = [&](const std::string& expected) {
    return PollUntil([&] { return HelpPageTitle(tmux.CaptureLines()) == expected; });
  };

  // F1 on the second item of a fresh menu: that item's page.
  Press("Down");
  Press("F1");
  ASSERT_TRUE(Shows("Help On Linkvault"));
  EXPECT_TRUE(title_becomes("List sites")) << title();
  Press("Escape");
  ASSERT_TRUE(Hides("Help On Linkvault"));

  Press("h");
  ASSERT_TRUE(Shows("Linkvault help index."));
  EXPECT_TRUE(title_becomes("Help index")) << title();
  Press("Tab");  // the first link: Add site
  Press("Enter");
  EXPECT_TRUE(title_becomes("Add site")) << title();
  EXPECT_TRUE(Shows("Add site opens the Site details form"));
  Press("Escape");
  ASSERT_TRUE(Hides("Help On Linkvault"));
  EXPECT_TRUE(Shows("Main Menu"));
  EXPECT_EQ(ReadBytes(File("SITES.DAT")), Table({kAlpha}));
}

TEST_F(ScenarioTest, WindowMenuByMouseMovesTheMainMenu) {
  WriteBytes(File("SITES.DAT"), Table({kAlpha}));
  ASSERT_TRUE(Start("SITES.DAT"));
  const std::string frame = "[\u25A0] Main Menu";
  const auto menu_at = [&] { return Find(tmux.CaptureLines(), frame); };
  const std::optional<Cell> before = menu_at();
  ASSERT_TRUE(before.has_value()) << tmux.Capture();

  Click({before->row, before->col + 1});  // the box's middle cell
  ASSERT_TRUE(Shows("Restore"));
  EXPECT_TRUE(Shows("Move"));
  EXPECT_TRUE(Shows("Size"));
  Press("m");
  for (const char* key : {"Left", "Left", "Left", "Down"}) Press(key);
  Press("Enter");
  const Cell expected{before->row + 1, before->col - 3};
  EXPECT_TRUE(PollUntil([&] { return menu_at() == expected; })) << tmux.Capture();
  EXPECT_EQ(tmux.Capture().find("Restore"), std::string::npos);

  // The moved menu still works.
  Press("s");
  EXPECT_TRUE(Shows("Sort Complete!"));
}

// In a terminal larger than the screen the screen stands in its middle and
// clicks still find the window-menu box; the minimised main menu comes back
// on the next key, which it then takes.
TEST_F(ScenarioTest, ALargerTerminalCentresTheScreenAndMinimiseComesBack) {
  WriteBytes(File("SITES.DAT"), Table({kAlpha}));
  ASSERT_TRUE(Start("SITES.DAT", 31, 100));
  const auto lines = tmux.CaptureLines();
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(Find(lines, "Number of sites: 1")->row, 3 + 24) << tmux.Capture();
  EXPECT_EQ(Find(lines, "F1 Help")->col, 10 + 1) << tmux.Capture();
  const std::optional<Cell> box = Find(lines, "[\u25A0] Main Menu");
  ASSERT_TRUE(box.has_value()) << tmux.Capture();

  Click({box->row, box->col + 1});
  ASSERT_TRUE(Shows("Minimise"));
  Press("n");
  ASSERT_TRUE(Hides("Add site"));
  EXPECT_TRUE(Shows("any key brings it back"));
  Press("u");
  EXPECT_TRUE(Shows("All records are now unmarked"));
  EXPECT_TRUE(Shows("Add site"));
  Press("Enter");
  Press("x");
  ASSERT_EQ(ExitStatus(), 0);
}

// A terminal made too small shows only its notice; Alt-X there ends the
// program as Exit does, dropping the typing not yet saved.
TEST_F(ScenarioTest, AltXLeavesFromTheTooSmallNotice) {
  WriteBytes(File("SITES.DAT"), Table({kAlpha}));
  ASSERT_TRUE(Start("SITES.DAT"));
  Press("a");
  ASSERT_TRUE(Shows("Site Details"));
  Type("unsaved");
  tmux.Resize(20, 60);
  ASSERT_TRUE(Shows("Linkvault needs an 80 x 25 terminal"));
  Press("Enter");
  Press("M-x");
  ASSERT_EQ(ExitStatus(), 0) << tmux.Capture();
  EXPECT_EQ(ReadBytes(File("SITES.DAT")), Table({kAlpha}));
}

// Typed letters outside ASCII are stored as their code page 437 bytes, and
// a file name typed with them names the file of that UTF-8 name.
TEST_F(ScenarioTest, AccentedLettersAreStoredAsCodePage437) {
  ASSERT_TRUE(Start("SITES.DAT"));
  Press("a");
  ASSERT_TRUE(Shows("Site Details"));
  Type("caf\u00e9");
  Press("Tab");
  Type("http://\u00e9t\u00e9.example");
  Press("Enter");
  ASSERT_TRUE(Shows("Number of sites: 1"));
  const Site stored{"caf\x82", "http://\x82t\x82.example", "", "", "", ""};
  EXPECT_TRUE(FileHolds(File("SITES.DAT"), Record(stored)));

  Press("e");
  ASSERT_TRUE(Shows("File name:"));
  Type("caf\u00e9.txt");
  Press("Enter");
  EXPECT_TRUE(FileHolds(File("caf\u00e9.txt"), SixLines({stored})));

  Press("l");
  EXPECT_TRUE(Shows("\u2502 1 caf\u00e9                      http://\u00e9t\u00e9.example"));
}

// The mouse on the site list: a click selects a line, a double click views
// it, a click on a button presses it.
TEST_F(ScenarioTest, MouseOnTheSiteList) {
  WriteBytes(File("SITES.DAT"), Table({kAlpha, kBravo, kCharlie}));
  ASSERT_TRUE(Start("SITES.DAT"));
  Press("l");
  ASSERT_TRUE(Shows("\u2502 3 charlie"));
  const auto cell_of = [&](const std::string& text) {
    const std::optional<Cell> at = Find(tmux.CaptureLines(), text);
    EXPECT_TRUE(at.has_value()) << "no \"" << text << "\":\n" << tmux.Capture();
    return at.value_or(Cell{});
  };

  const Cell bravo = cell_of(" 2 bravo");
  DoubleClick(bravo);
  ASSERT_TRUE(Shows("Viewing Record # 2 of  3"));
  Press("Escape");
  ASSERT_TRUE(Shows("Site List"));

  Click(cell_of(" 3 charlie"));
  Click(cell_of("Mark "));
  ASSERT_TRUE(Shows("\u2502* 3 charlie"));

  Click(cell_of("Delete "));
  ASSERT_TRUE(Shows("Confirm Delete"));
  Click(cell_of("No, keep"));
  ASSERT_TRUE(Hides("Confirm Delete"));
  EXPECT_TRUE(Shows("\u2502* 3 charlie"));
  EXPECT_EQ(ReadBytes(File("SITES.DAT")), Table({kAlpha, kBravo, kCharlie}));
}

struct ExitCase {
  const char* label;
  std::string data;               // the data file at start
  std::vector<std::string> keys;  // from the main menu, before the exit key
  const char* exit_key;
  bool kept;
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.label; }

class ExitTest : public ScenarioTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitTest, EndsWithStatusZeroAndKeepsOnlyAFileWithSites) {
  const ExitCase& c = GetParam();
  WriteBytes(File("SITES.DAT"), c.data);
  ASSERT_TRUE(Start("SITES.DAT"));
  for (const auto& key : c.keys) {
    Press(key);
  }
  if (!c.keys.empty()) {
    ASSERT_TRUE(Shows("Number of sites: 0"));
  }
  Press(c.exit_key);
  ASSERT_EQ(ExitStatus(), 0);
  ASSERT_TRUE(tmux.WaitForExit());
  if (c.kept) {
    EXPECT_EQ(ReadBytes(File("SITES.DAT")), c.data);
  } else {
    EXPECT_FALSE(Exists(File("SITES.DAT")));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExitTest,
    ::testing::Values(
        ExitCase{"SitesKeptByX", Table({kAlpha, kBravo}), {}, "x", true},
        ExitCase{"SitesKeptByAltX", Table({kAlpha}), {}, "M-x", true},
        ExitCase{"EmptyFileDeleted", "", {}, "x", false},
        // The list's Delete on its only site, confirmed.
        ExitCase{
            "LastSiteDeletedThenFileDeleted", Table({kAlpha}), {"l", "DC", "Enter"}, "x", false}),
    [](const ::testing::TestParamInfo<ExitCase>& param) { return std::string(param.param.label); });

}  // namespace
}  // namespace scenarios
