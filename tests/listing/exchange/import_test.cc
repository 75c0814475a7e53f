// Importing sites from text files: the form, the file dialog, both modes on
// a table of small files, the limit of 32,767 sites and the messages.
#include "sites/exchange/import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "listing/exchange/export_command.h"
#include "listing/exchange/import_command.h"
#include "sites/data_file.h"
#include "support/site_ops_fixture.h"
#include "toolkit/screen/keys.h"

namespace sites {
namespace {

using listing::ImportTextFile;
using listing::RunImportCommand;
using listing::RunImportForm;

using testing_support::SiteFields;
using testing_support::TableBytes;
using testing_support::WriteBytes;

class ImportTest : public testing::SiteOpsTest {
 protected:
  // Imports the file by name; returns the screen while the closing window
  // waited for its key. `cut`: the import first asks about sites a DOS
  // file cannot keep whole, and is told to cut them.
  std::string Import(const std::string& name, ImportMode mode, bool cut = false) {
    std::string shot;
    if (cut) backend.PushKey('u');
    SnapThenPress(&shot);
    EXPECT_TRUE(Run([&] { ImportTextFile(ui, state, name, mode); }));
    EXPECT_TRUE(backend.script_done());
    return shot;
  }
};

struct FileCase {
  const char* what;
  std::string text;
  std::vector<SiteFields> sites;
  bool cut = false;  // a field does not fit: the import asks, and is told to cut
};

std::vector<FileCase> SmallFiles() {
  return {
      {"one full site", "n\r\na\r\nt\r\nu\r\np\r\nc\r\n", {{"n", "a", "t", "u", "p", "c"}}},
      {"seven lines: the seventh starts a short site",
       "n1\r\na1\r\nt1\r\nu1\r\np1\r\nc1\r\nn2\r\n",
       {{"n1", "a1", "t1", "u1", "p1", "c1"}, {"n2"}}},
      {"blank name position stops the import",
       "n1\r\n\r\n\r\n\r\n\r\n\r\nn2\r\n\r\n\r\n\r\n\r\n\r\n   \r\nn4\r\na4\r\n",
       {{"n1"}, {"n2"}}},
      {"blank line elsewhere is an empty field", "n\r\n\r\nt\r\n", {{"n", "", "t"}}},
      {"40-character line keeps its first 32",
       std::string(32, 'x') + "12345678\r\n",
       {{std::string(32, 'x')}},
       true},
      {"a file without CR takes LF as its line end",
       "alpha\nhttp://a\nbeta\nhttp://b\n",
       {{"alpha", "http://a", "beta", "http://b"}}},
      {"one CR anywhere keeps the DOS rules",
       "alpha\nhttp://a\r\nb\r\n",
       {{std::string("alpha\nhttp://a"), "b"}}},
      {"Ctrl-Z ends the file", "n1\r\na1\r\n\x1an2\r\n", {{"n1", "a1"}}},
      {"bare CR ends lines too", "n1\ra1\rt1", {{"n1", "a1", "t1"}}},
      {"last line without a line end", "n1\r\na1", {{"n1", "a1"}}},
      {"trailing spaces go, leading ones stay", "  n  \r\n a \r\n", {{"  n", " a"}}},
  };
}

TEST_F(ImportTest, SmallFilesInBothModes) {
  const std::vector<SiteFields> old = {{"old1", "x"}, {"old2", "y"}};
  for (const FileCase& f : SmallFiles()) {
    for (const ImportMode mode : {kImportAppend, kImportReplace}) {
      SCOPED_TRACE(std::string(f.what) + (mode == kImportAppend ? ", append" : ", replace"));
      WriteSites(old);
      WriteBytes("IN.TXT", f.text);
      const std::string shot = Import("IN.TXT", mode, f.cut);
      std::vector<SiteFields> expected = mode == kImportAppend ? old : std::vector<SiteFields>{};
      expected.insert(expected.end(), f.sites.begin(), f.sites.end());
      EXPECT_EQ(DataBytes(), TableBytes(expected));
      EXPECT_EQ(state.record_count, static_cast<int>(expected.size()));
      EXPECT_TRUE(Has(shot, "Import Complete!"));
      EXPECT_TRUE(Has(shot, "Imported  " + std::to_string(f.sites.size()) + " records."));
      EXPECT_TRUE(Has(shot, "Press any key to continue"));
      EXPECT_EQ(testing_support::ReadBytes("IN.TXT"), f.text) << "the file is only read";
    }
  }
}

TEST_F(ImportTest, CompletionWindowLayout) {
  std::string text;
  for (int i = 0; i < 12; ++i) text += "site" + std::to_string(i) + "\r\n\r\n\r\n\r\n\r\n\r\n";
  WriteBytes("IN.TXT", text);
  std::vector<std::string> rows;
  backend.PushAction([&] {
    for (int r = 1; r <= 25; ++r) rows.push_back(Row(r));
  });
  backend.PushKey(tk::kKeyEnter);
  ASSERT_TRUE(Run([&] { ImportTextFile(ui, state, "IN.TXT", kImportAppend); }));
  ASSERT_EQ(rows.size(), 25u);
  // A 5 x 30 interior centred on 80 x 25: rows 11 to 15, columns 26 to 55.
  EXPECT_NE(rows[9].find("Import Complete!"), std::string::npos);
  EXPECT_EQ(rows[11].substr(25, 30), "     Imported  12 records.    ");
  EXPECT_EQ(rows[12].substr(25, 30), "   Press any key to continue  ");
  EXPECT_EQ(state.record_count, 12);
}

TEST_F(ImportTest, MissingFileSaysSoAndChangesNothing) {
  WriteSites({{"kept"}});
  for (const ImportMode mode : {kImportAppend, kImportReplace}) {
    SCOPED_TRACE(static_cast<int>(mode));
    const std::string shot = Import("NOSUCH.TXT", mode);
    EXPECT_TRUE(Has(shot, "Error"));
    EXPECT_TRUE(Has(shot, "Error in opening file NOSUCH.TXT"));
    EXPECT_TRUE(Has(shot, "Press any key to continue"));
    EXPECT_FALSE(Has(shot, "Import Complete!"));
    EXPECT_EQ(DataBytes(), TableBytes({{"kept"}}));
  }
}

TEST_F(ImportTest, MarksStayOnTheirNumbers) {
  WriteSites({{"a"}, {"b"}, {"c"}});
  state.marks.Toggle(2);
  WriteBytes("TWO.TXT", "x\r\n\r\n\r\n\r\n\r\n\r\ny\r\n");
  Import("TWO.TXT", kImportReplace);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(state.marks.count(), 2);
  EXPECT_TRUE(state.marks.IsMarked(2));

  Import("TWO.TXT", kImportAppend);
  EXPECT_EQ(state.marks.count(), 4);
  EXPECT_TRUE(state.marks.IsMarked(2));
  EXPECT_FALSE(state.marks.IsMarked(4)) << "imported records start unmarked";
}

TEST_F(ImportTest, StopsAtTheLimitAndSaysSo) {
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += "imp" + std::to_string(i) + "\r\n\r\n\r\n\r\n\r\n\r\n";
  std::string beyond;
  for (int i = 0; i < kMaxRecords + 3; ++i)
    beyond += "b" + std::to_string(i) + "\r\n\r\n\r\n\r\n\r\n\r\n";
  struct Case {
    const char* what;
    int existing;
    std::string text;
    ImportMode mode;
    int imported;
  };
  const std::vector<Case> cases = {
      {"append fills the last places", kMaxRecords - 7, ten, kImportAppend, 7},
      {"append to a full table", kMaxRecords, ten, kImportAppend, 0},
      {"replace with a longer file", 3, beyond, kImportReplace, kMaxRecords},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSites(testing::ScrambledSites(c.existing));
    const std::string before = DataBytes();
    WriteBytes("IN.TXT", c.text);
    const std::string shot = Import("IN.TXT", c.mode);
    EXPECT_TRUE(Has(shot, "Imported  " + std::to_string(c.imported) + " records."));
    EXPECT_TRUE(Has(shot, "Table full: stopped at 32,767"));
    EXPECT_TRUE(Has(shot, "Press any key to continue"));
    EXPECT_EQ(state.record_count, kMaxRecords);
    EXPECT_EQ(DataBytes().size(), size_t{kMaxRecords} * 192);
    if (c.mode == kImportAppend) {
      EXPECT_EQ(DataBytes().substr(0, before.size()), before);
    }
  }
}

TEST_F(ImportTest, FillingTheTableExactlyIsNoLimitCase) {
  WriteSites(testing::ScrambledSites(kMaxRecords - 1));
  WriteBytes("IN.TXT", "last\r\n");
  const std::string shot = Import("IN.TXT", kImportAppend);
  EXPECT_TRUE(Has(shot, "Imported  1 records."));
  EXPECT_FALSE(Has(shot, "Table full"));
  EXPECT_EQ(state.record_count, kMaxRecords);
}

TEST_F(ImportTest, FormAnswersByKey) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    ImportMode answer;
  };
  const std::vector<Case> cases = {
      {"Esc cancels", {tk::kKeyEsc}, kImportCancel},
      {"C cancels", {'c'}, kImportCancel},
      {"A appends", {'a'}, kImportAppend},
      {"Alt+A appends", {tk::AltKey('a')}, kImportAppend},
      {"R replaces", {'r'}, kImportReplace},
      {"Alt+R replaces", {tk::AltKey('r')}, kImportReplace},
      {"Space presses the focused button", {tk::kKeyTab, ' '}, kImportReplace},
      {"Enter chooses nothing",
       {tk::kKeyEnter, tk::kKeyTab, tk::kKeyEnter, 'x', 'r'},
       kImportReplace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int key : c.keys) backend.PushKey(key);
    ImportMode answer{};
    ASSERT_TRUE(Run([&] { answer = RunImportForm(ui); }));
    EXPECT_EQ(answer, c.answer);
    EXPECT_TRUE(backend.script_done());
  }
}

TEST_F(ImportTest, FormTakesAClickAfterEnter) {
  std::string shot;
  backend.PushKey(tk::kKeyEnter);
  backend.PushAction([&] { shot = Text(14, 19, 11); });
  // The form (8 x 45 with its frame) is centred: its interior starts at
  // screen row 10, column 19 (1-based); Append is on interior row 5, col 3.
  backend.PushClick(13, 22);
  ImportMode answer{};
  ASSERT_TRUE(Run([&] { answer = RunImportForm(ui); }));
  EXPECT_NE(shot.find("Append"), std::string::npos) << shot;
  EXPECT_EQ(answer, kImportAppend);
  EXPECT_TRUE(backend.script_done()) << "the click, not the Enter, answered";
}

TEST_F(ImportTest, CommandRunsFormDialogAndImport) {
  WriteSites({{"old"}});
  WriteBytes("IN.TXT", "new\r\n");
  struct Case {
    const char* what;
    std::function<void()> keys;
    std::vector<std::string> names;
    int counts_shown;
  };
  const std::vector<Case> cases = {
      {"form cancelled: no dialog", [&] { backend.PushKey(tk::kKeyEsc); }, {"old"}, 0},
      {"dialog cancelled",
       [&] {
         backend.PushKeys({'a', tk::kKeyEsc});
       },
       {"old"},
       1},
      {"file chosen, appended",
       [&] {
         backend.PushKey('a');
         backend.PushText("IN.TXT");
         backend.PushKeys({tk::kKeyEnter, tk::kKeyEnter});
       },
       {"old", "new"},
       1},
      {"file chosen, replacing",
       [&] {
         backend.PushKey('r');
         backend.PushText("IN.TXT");
         backend.PushKeys({tk::kKeyEnter, tk::kKeyEnter});
       },
       {"new"},
       1},
      {"missing file chosen",
       [&] {
         backend.PushKey('r');
         backend.PushText("NONE.TXT");
         backend.PushKeys({tk::kKeyEnter, tk::kKeyEnter});
       },
       {"new"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.keys();
    const int shown_before = site_count_shown;
    ASSERT_TRUE(Run([&] { RunImportCommand(ui, state); }));
    EXPECT_TRUE(backend.script_done());
    EXPECT_EQ(StoredNames(), c.names);
    EXPECT_EQ(site_count_shown, shown_before + c.counts_shown);
  }
}

TEST_F(ImportTest, DialogAsksForATextFile) {
  std::string shot;
  backend.PushKey('a');
  backend.PushAction([&] { shot = backend.screen().ToString(); });
  backend.PushKey(tk::kKeyEsc);
  ASSERT_TRUE(Run([&] { RunImportCommand(ui, state); }));
  EXPECT_TRUE(Has(shot, "Import Which File"));
  EXPECT_TRUE(Has(shot, "*.TXT"));
}

// The data file's device and inode: a rewrite gives it new ones.
ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A file that yields no site changes nothing in either mode: not the table,
// not its file (no rewrite), and no backup or kept copy is made. The
// Notice names the file and what it holds.
TEST_F(ImportTest, AFileWithoutSitesChangesNothing) {
  std::string raw;  // no NUL, no line end, longer than any line
  for (size_t i = 0; raw.size() <= ImportFileReader::kLongestLine; ++i) {
    raw.push_back(static_cast<char>(0x80 + i % 0x80));
  }
  const struct {
    const char* name;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"EMPTY.TXT", "", "EMPTY.TXT holds no sites; nothing was changed"},
      {"BLANK.TXT", "  \r\nafter the blank name\r\n", "BLANK.TXT holds no sites"},
      {"HEAD.CSV", "name,url,username,password\r\n", "HEAD.CSV holds no sites"},
      {"NONE.HTM",
       "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n<DT><H3>Empty</H3>\n<DL><p>\n<HR>\n"
       "<DT><A>no address</A>\n</DL><p>\n</DL>\n",
       "NONE.HTM holds no sites"},
      {"RAW.BIN", raw, "RAW.BIN is not a text file; nothing was changed"},
      // A Ctrl-Z in a picture's first bytes ends no test for NULs.
      {"PIC.PNG", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), "PIC.PNG is not a text file"},
      {"WIDE.TXT", "\xFF\xFE", "WIDE.TXT holds no sites"},
  };
  const std::vector<SiteFields> table = {{"one", "a"}, {"two", "b"}};
  WriteSettings("[General]\r\nBackups=OLD.DAT\r\n");
  for (const ImportMode mode : {kImportAppend, kImportReplace}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (mode == kImportAppend ? ", append" : ", replace"));
      WriteSites(table);
      const ino_t before = InodeOf(state.data_file_name);
      WriteBytes(c.name, c.bytes);
      const std::string shot = Import(c.name, mode);
      EXPECT_TRUE(Has(shot, "Notice")) << shot;
      EXPECT_TRUE(Has(shot, c.says)) << shot;
      EXPECT_FALSE(Has(shot, "Import Complete!"));
      EXPECT_EQ(DataBytes(), TableBytes(table));
      EXPECT_EQ(InodeOf(state.data_file_name), before) << "the table was written again";
      EXPECT_EQ(state.record_count, 2);
      EXPECT_FALSE(testing_support::Exists("OLD.DAT"));
      EXPECT_FALSE(testing_support::Exists(state.data_file_name + ".old"));
    }
  }
}

// Read as text, the table's own bytes would become one junk site in its place.
TEST_F(ImportTest, TheOpenDataFileIsNoImportFileUnderAnySpelling) {
  const std::vector<SiteFields> table = {{"one", "a"}, {"two", "b"}, {"three"}};
  WriteSites(table);
  ASSERT_EQ(symlink("SITES.DAT", "LINK.DAT"), 0);
  ASSERT_EQ(link("SITES.DAT", "HARD.DAT"), 0);
  for (const ImportMode mode : {kImportAppend, kImportReplace}) {
    for (const std::string& spelling :
         {std::string("SITES.DAT"), std::string("./SITES.DAT"), state.data_file_name,
          std::string("LINK.DAT"), std::string("HARD.DAT")}) {
      SCOPED_TRACE(spelling);
      const std::string shot = Import(spelling, mode);
      EXPECT_TRUE(Has(shot, "Error")) << shot;
      EXPECT_TRUE(Has(shot, spelling + " is the open data file")) << shot;
      EXPECT_EQ(DataBytes(), TableBytes(table));
      EXPECT_FALSE(testing_support::Exists(state.data_file_name + ".old"));
    }
  }
}

// Replace keeps the table it replaces, with or without a Backups name, and
// says where; a copy that cannot be made stops it.
TEST_F(ImportTest, ReplacingKeepsTheReplacedTable) {
  const std::vector<SiteFields> table = {{"one", "a"}, {"two", "b"}};
  const std::string kept = state.data_file_name + ".old";
  WriteBytes("IN.TXT", "new\r\n");
  WriteSites(table);
  WriteBytes(kept,
             "an older copy, longer than the table it is replaced by" + std::string(400, '.'));
  std::string shot = Import("IN.TXT", kImportReplace);
  EXPECT_TRUE(Has(shot, "The old sites are kept in " + kept)) << shot;
  EXPECT_EQ(testing_support::ReadBytes(kept), TableBytes(table));
  EXPECT_EQ(testing_support::FileMode(kept), 0600);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"new"}));

  // The copy is of the table each import replaces.
  WriteBytes("IN.TXT", "newer\r\n");
  Import("IN.TXT", kImportReplace);
  EXPECT_EQ(testing_support::ReadBytes(kept), TableBytes({{"new"}}));

  // A Backups name is where the copy goes: there is no second one.
  ASSERT_EQ(unlink(kept.c_str()), 0);
  WriteSettings("[General]\r\nBackups=OLD.DAT\r\n");
  WriteSites(table);
  shot = Import("IN.TXT", kImportReplace);
  EXPECT_TRUE(Has(shot, "The old sites are kept in OLD.DAT")) << shot;
  EXPECT_EQ(testing_support::ReadBytes("OLD.DAT"), TableBytes(table));
  EXPECT_FALSE(testing_support::Exists(kept));

  // Appending keeps every site in the table: no copy, nothing said of one.
  WriteSettings("");
  WriteSites(table);
  shot = Import("IN.TXT", kImportAppend);
  EXPECT_FALSE(Has(shot, "kept in")) << shot;
  EXPECT_FALSE(testing_support::Exists(kept));

  // Where the copy cannot be made, nothing is imported.
  ASSERT_EQ(mkdir(kept.c_str(), 0700), 0);
  WriteSites(table);
  shot = Import("IN.TXT", kImportReplace);
  EXPECT_TRUE(Has(shot, "The backup could not be made, so nothing was imported:")) << shot;
  EXPECT_TRUE(Has(shot, "Is a directory")) << shot;
  EXPECT_EQ(DataBytes(), TableBytes(table));

  // An empty table has nothing to keep: an earlier copy stays as it was.
  ASSERT_EQ(rmdir(kept.c_str()), 0);
  WriteBytes(kept, TableBytes(table));
  WriteSites({});
  shot = Import("IN.TXT", kImportReplace);
  EXPECT_FALSE(Has(shot, "kept in")) << shot;
  EXPECT_EQ(testing_support::ReadBytes(kept), TableBytes(table));
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"newer"}));
}

// The recovery copy's name is the program's own choice: a link or a FIFO
// that someone planted there is replaced by the copy, never followed (the
// link's target would get the table and lose what it held) or written
// through (a reader at the FIFO would get the table).
TEST_F(ImportTest, ThePlantedRecoveryCopyNameIsReplacedNotFollowed) {
  const std::vector<SiteFields> table = {{"one", "a"}, {"two", "b"}};
  const std::string kept = state.data_file_name + ".old";
  WriteBytes("IN.TXT", "new\r\n");
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a link");
    WriteSites(table);
    WriteBytes("VICTIM", "what the link leads to");
    unlink(kept.c_str());
    ASSERT_EQ(fifo ? mkfifo(kept.c_str(), 0644) : symlink("VICTIM", kept.c_str()), 0);
    const std::string shot = Import("IN.TXT", kImportReplace);
    EXPECT_TRUE(Has(shot, "The old sites are kept in " + kept)) << shot;
    EXPECT_EQ(testing_support::ReadBytes("VICTIM"), "what the link leads to");
    struct stat st {};
    ASSERT_EQ(lstat(kept.c_str(), &st), 0);
    ASSERT_TRUE(S_ISREG(st.st_mode)) << "still there: the copy went through it";
    EXPECT_EQ(testing_support::ReadBytes(kept), TableBytes(table));
    EXPECT_EQ(testing_support::FileMode(kept), 0600);
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"new"}));
  }
}

// CR LF text without a byte order mark is DOS text, even where its bytes
// are valid UTF-8 too: then the user says which reading is meant, before
// anything is imported. Everything else needs no question.
TEST_F(ImportTest, DosTextThatReadsAsUtf8TooIsAsked) {
  // "Box ├⌐ corner" in CP437: the bytes of UTF-8's "é".
  const std::vector<SiteFields> box = {{"Box \xC3\xA9 corner", "http://x"}};
  const std::vector<SiteFields> e_acute = {{"Box \x82 corner", "http://x"}};
  WriteSites(box);
  ASSERT_TRUE(Run([&] { listing::ExportTextFile(ui, state, "BOX.TXT"); }));
  ASSERT_EQ(testing_support::ReadBytes("BOX.TXT"),
            "Box \xC3\xA9 corner\r\nhttp://x\r\n\r\n\r\n\r\n\r\n");
  const std::vector<SiteFields> other = {{"other"}};
  const struct {
    const char* what;
    std::vector<int> keys;  // on the question
    std::vector<SiteFields> table;
  } answers[] = {
      {"DOS text: the export comes back byte for byte", {'d'}, box},
      {"UTF-8", {'u'}, e_acute},
      {"Enter alone chooses nothing", {tk::kKeyEnter, tk::AltKey('d')}, box},
      {"Esc: nothing is imported", {tk::kKeyEsc}, other},
      {"Cancel: nothing is imported", {'c'}, other},
  };
  for (const auto& a : answers) {
    SCOPED_TRACE(a.what);
    WriteSites(other);
    unlink((state.data_file_name + ".old").c_str());
    std::string form;
    backend.PushAction([&] { form = backend.screen().ToString(); });
    for (const int key : a.keys) backend.PushKey(key);
    if (a.table != other) backend.PushKey(tk::kKeyEnter);  // "Import Complete!"
    ASSERT_TRUE(Run([&] { ImportTextFile(ui, state, "BOX.TXT", kImportReplace); }));
    EXPECT_TRUE(backend.script_done());
    EXPECT_TRUE(Has(form, "Read Text As")) << form;
    EXPECT_TRUE(Has(form, "BOX.TXT")) << form;
    EXPECT_TRUE(Has(form, "UTF-8") && Has(form, "DOS text") && Has(form, "Cancel")) << form;
    EXPECT_EQ(DataBytes(), TableBytes(a.table));
    EXPECT_EQ(testing_support::Exists(state.data_file_name + ".old"), a.table != other);
  }

  const struct {
    const char* what;
    const char* settings;
    std::string bytes;
    std::vector<SiteFields> table;
  } unasked[] = {
      {"byte order mark", "",
       "\xEF\xBB\xBF"
       "Box \xC3\xA9 corner\r\nhttp://x\r\n",
       e_acute},
      {"LF line ends", "", "Box \xC3\xA9 corner\nhttp://x\n", e_acute},
      {"TextFiles=UTF-8", "[General]\r\nTextFiles=UTF-8\r\n", "Box \xC3\xA9 corner\r\nhttp://x\r\n",
       e_acute},
      {"not valid UTF-8",
       "",
       "Box \xC3\xA9\x82 corner\r\nhttp://x\r\n",
       {{"Box \xC3\xA9\x82 corner", "http://x"}}},
      {"CSV: byte order mark", "", "\xEF\xBB\xBFname,url\r\nBox \xC3\xA9 corner,http://x\r\n",
       e_acute},
  };
  for (const auto& u : unasked) {
    SCOPED_TRACE(u.what);
    WriteSettings(u.settings);
    WriteSites(other);
    WriteBytes("IN.TXT", u.bytes);
    const std::string shot = Import("IN.TXT", kImportReplace);
    EXPECT_TRUE(Has(shot, "Import Complete!")) << shot;
    EXPECT_EQ(DataBytes(), TableBytes(u.table));
  }
}

// A CSV or bookmarks export taken in again adds only the sites not there
// yet; six lines are the table's own form and keep every site.
TEST_F(ImportTest, RepeatedCsvImportsAddNothingSixLinesKeepEverySite) {
  WriteSites({{"A", "https://a"}});
  WriteBytes("K.CSV", "name,url\nA,https://a\nB,https://b\n");
  std::string shot = Import("K.CSV", kImportAppend);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(Has(shot, "Imported  1 records.")) << shot;
  EXPECT_TRUE(Has(shot, "Sites already there, left out: 1")) << shot;

  const ino_t before = InodeOf(state.data_file_name);
  shot = Import("K.CSV", kImportAppend);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(Has(shot, "Imported  0 records.")) << shot;
  EXPECT_TRUE(Has(shot, "Sites already there, left out: 2")) << shot;
  EXPECT_EQ(InodeOf(state.data_file_name), before) << "nothing new, nothing written";

  WriteBytes("K.TXT", testing_support::ImportText({{"A", "https://a"}, {"A", "https://a"}}));
  shot = Import("K.TXT", kImportAppend);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"A", "B", "A", "A"}));
  EXPECT_FALSE(Has(shot, "left out")) << shot;
}

}  // namespace
}  // namespace sites
