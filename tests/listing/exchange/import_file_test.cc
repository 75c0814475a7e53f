// Importing what today's systems hand over: UTF-8 and LF text, CSV exports
// of browsers and password keepers, bookmarks files, driven as the user
// does it (file in the folder, import, the summary's key) and checked in the
// data file and on the summary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/exchange/import_command.h"
#include "sites/exchange/import.h"
#include "support/site_ops_fixture.h"

namespace sites {
namespace {

using listing::ImportTextFile;

using testing_support::SiteFields;
using testing_support::TableBytes;
using testing_support::WriteBytes;

// One row of the table in Cases(). Rows are filled by position, so the order of the members is
// part of the table: a tail of 2, 0, 0, 0, true means two changed fields, no site cut, no entry
// without an address, no repeat, and a question asked. The defaults let a row stop after its sites
// when the import has nothing more to report.
struct ImportCase {
  const char* what;
  const char* file_name;
  std::string bytes;
  std::vector<SiteFields> sites;  // {name, address, type, username, password, comment}
  int changed_fields = 0;
  // Counts sites, not fields: the row whose name and type are both too long expects 1.
  int cut_sites = 0;
  // Bookmark entries that are skipped. The row for folders.html expects 3: the empty HREF, the HR
  // line and the A without an HREF. The folder heading is not counted.
  int no_address = 0;
  // Counts the copies after the first. In twice.csv site A stands three times, once with a space
  // after its name, and the row expects 2, so that space does not make a different site.
  int duplicates = 0;
  // A DOS file cannot keep a site whole: the import asks first (and the
  // test answers "cut").
  bool asks = false;
};

// Has 39 characters, 7 more than a name can hold in the DOS layout.
const std::string kLongName = "A name of forty characters, cut at 32..";

// Bytes with a NUL in them are built with an explicit length, since a string made from the bare
// literal would end at the first NUL; the number has to change with the text. The little-endian
// row is 20 bytes: 2 for the mark and 9 characters of 2 bytes. In the big-endian row D8 3D DE 00
// is a surrogate pair, one character and so one ?, while DC 00 alone gives a ? of its own; that
// makes two changed fields.
std::vector<ImportCase> Cases() {
  // Results that are easy to misread: the arrow, the note and the inverse circle are CP437's
  // pictures of 1A, 0D and 0A, so they become ?, but the smiley becomes 01. Bitwarden's group
  // comes from its folder column, even where that is empty and type is not. A bookmark gets its
  // innermost folder: Cafés inside the inner list, Banking again after it closes. In ctl.csv the 4
  // changed fields are two of site A and the names of C and N; control bytes in the unused junk
  // column do not count.
  return {
      {"UTF-8 with LF line ends",
       "NEW.TXT",
       "Caf\xC3\xA9\nhttps://caf\xC3\xA9.example\nfood\nm\xC3\xBC\npw\nnice\n",
       {{"Caf\x82", "https://caf\x82.example", "food", "m\x81", "pw", "nice"}}},
      {"UTF-16, little-endian, with its mark",
       "WIDE.TXT",
       std::string("\xFF\xFE"
                   "C\0a\0f\0\xE9\0\r\0\n\0x\0\r\0\n\0",
                   20),
       {{"Caf\x82", "x"}}},
      // What a spreadsheet program saves as "Unicode text".
      {"UTF-16 CSV, tab-separated",
       "logins.csv",
       std::string("\xFF\xFE"
                   "n\0a\0m\0e\0\t\0u\0r\0l\0\n\0"
                   "\xE9\0\t\0x\0\n\0",
                   28),
       {{"\x82", "x"}}},
      {"UTF-16, big-endian, a character beyond 16 bits and a lone surrogate",
       "WIDE.TXT",
       std::string("\xFE\xFF"
                   "\0A\xD8\x3D\xDE\x00\0\n\xDC\x00\0\n",
                   14),
       {{"A?", "?"}},
       2,
       0,
       0,
       0,
       true},
      {"CP437 with LF line ends", "NEW.TXT", "Caf\x82\nhttps://x\n", {{"Caf\x82", "https://x"}}},
      {"UTF-8 byte order mark",
       "NEW.TXT",
       "\xEF\xBB\xBFSite\r\nhttps://x\r\n",
       {{"Site", "https://x"}}},
      {"characters CP437 lacks become ?",
       "NEW.TXT",
       "Euro \xE2\x82\xAC\n\xCE\xA9 ohm\n\xE6\x97\xA5\xE6\x9C\xAC\n",
       {{"Euro ?", "\xEA ohm", "??"}},
       2,
       0,
       0,
       0,
       true},
      {"pictures of line ends and Ctrl-Z become ?, others their byte",
       "NEW.TXT",
       "a \xE2\x86\x92 b\n\xE2\x99\xAA\xE2\x97\x99\n\xE2\x98\xBA\n",
       {{"a ? b", "??", "\x01"}},
       2,
       0,
       0,
       0,
       true},
      {"a field longer than its width",
       "NEW.TXT",
       kLongName + "\nhttps://x\nbank type too long\n",
       {{kLongName.substr(0, 32), "https://x", "bank type too l"}},
       0,
       1,
       0,
       0,
       true},

      {"Firefox: no name, so the host",
       "logins.csv",
       "\"url\",\"username\",\"password\",\"httpRealm\",\"formActionOrigin\",\"guid\","
       "\"timeCreated\",\"timeLastUsed\",\"timePasswordChanged\"\r\n"
       "\"https://www.example.com\",\"me\",\"p,w\",,\"https://www.example.com\","
       "\"{1}\",\"1\",\"1\",\"1\"\r\n",
       {{"www.example.com", "https://www.example.com", "", "me", "p,w"}}},
      {"Chrome: quotes doubled, a note over two lines",
       "Chrome Passwords.csv",
       "name,url,username,password,note\n"
       "Mail,https://mail.example.org/,jo,\"say \"\"hi\"\"\",\"line one\nline two\"\n",
       {{"Mail", "https://mail.example.org/", "", "jo", "say \"hi\"", "line one line two"}}},
      {"KeePassXC",
       "export.CSV",
       "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\",\"Icon\","
       "\"Last Modified\",\"Created\"\n"
       "\"Root/Bank\",\"Bank\",\"acct\",\"s3cret\",\"https://bank.example\",\"PIN \xC3\xA9\","
       "\"\",\"0\",\"2024\",\"2024\"\n",
       {{"Bank", "https://bank.example", "Root/Bank", "acct", "s3cret", "PIN \x82"}}},
      {"Bitwarden: folder before type, empty rows skipped",
       "bitwarden.csv",
       "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,"
       "login_password,login_totp\r\n"
       "Social,1,login,Chat,,,0,chat.example,me@example.com,pw1,\r\n"
       ",,,,,,,,,,\r\n"
       ",,note,My Note,\"A secure note.\",,,,,,\r\n",
       {{"Chat", "chat.example", "Social", "me@example.com", "pw1"},
        {"My Note", "", "", "", "", "A secure note."}}},
      {"1Password",
       "1PasswordExport.csv",
       "Title,Url,Username,Password,OTPAuth,Favorite,Archived,Tags,Notes\n"
       "Shop,https://shop.example,buyer,pa;ss,,false,false,,\n",
       {{"Shop", "https://shop.example", "", "buyer", "pa;ss"}}},
      {"semicolons with a byte order mark",
       "excel.csv",
       "\xEF\xBB\xBFTitle;URL;Username;Password\r\n\"A;1\";https://a;u;\"p,1\"\r\n",
       {{"A;1", "https://a", "", "u", "p,1"}}},
      {"a short row has empty fields",
       "short.csv",
       "name,url,username,password,note\nOnly a name\nWith url,https://x\n",
       {{"Only a name"}, {"With url", "https://x"}}},
      {"a Ctrl-Z byte in a field becomes ?",
       "zed.csv",
       "title,url,notes\nA\x1A"
       "B,https://a,one\x1A\n",
       {{"A?B", "https://a", "", "", "", "one?"}},
       2,
       0},
      {"control bytes in a CSV become ?, a NUL past the first block too",
       "ctl.csv",
       "title,url,junk\nA\x01"
       "B,https://a\x7F,\"\x1B[2J\t\"\nC\x08,https://c," +
           std::string(70000, 'j') + std::string("\nN\0B,https://n,\n", 16),
       {{"A?B", "https://a?"}, {"C?", "https://c"}, {"N?B", "https://n"}},
       4,
       0},
      {"a CSV site twice is taken once",
       "twice.csv",
       "name,url\nA,https://a\nB,https://b\nA,https://a\nA ,https://a\n",
       {{"A", "https://a"}, {"B", "https://b"}},
       0,
       0,
       0,
       2},
      {"six lines are six lines whatever the name: .csv",
       "six.csv",
       "Smith, Jones\r\nhttps://sj\r\n\r\n\r\n\r\n\r\nname\r\n",
       {{"Smith, Jones", "https://sj"}, {"name"}}},
      {"six lines are six lines whatever the name: .htm",
       "six.htm",
       "<b>bold</b> site\r\nhttps://b\r\n",
       {{"<b>bold</b> site", "https://b"}}},
      {"a CSV by its heading whatever the name",
       "PASSWORDS.TXT",
       "name,url,username\nShop,https://shop,me\n",
       {{"Shop", "https://shop", "", "me"}}},
      {"bookmarks by their DOCTYPE whatever the name",
       "MARKS.TXT",
       "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n<DT><A HREF=\"https://m\">M</A>\n</DL>\n",
       {{"M", "https://m"}}},
      {"bookmarks without the DOCTYPE, by their <DL>",
       "export.xml",
       "<html>\n<dl>\n<dt><a href=\"https://m\">M</a>\n</dl>\n</html>\n",
       {{"M", "https://m"}}},

      {"bookmarks with folders",
       "bookmarks.html",
       "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
       "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
       "<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n"
       "    <DT><A HREF=\"https://top.example/\" ADD_DATE=\"1\">Top &amp; first</A>\n"
       "    <DT><H3 ADD_DATE=\"1\">Banking</H3>\n    <DL><p>\n"
       "        <DT><A HREF=\"https://bank.example/?a=1&amp;b=2\">My   bank</A>\n"
       "        <DD>Savings &#x26; loans\n"
       "        <DT><H3>Caf&#233;s</H3>\n        <DL><p>\n"
       "            <DT><A HREF='https://cafe.example'>Caf\xC3\xA9 &lt;Paris&gt;</A>\n"
       "            <DT><A HREF=\"place:sort=8\">Most Visited</A>\n"
       "        </DL><p>\n"
       "        <DT><A HREF=\"https://loan.example\">Loans &#9731;</A>\n"
       "    </DL><p>\n"
       "    <DT><A HREF=\"https://last.example\">Last</A>\n"
       "</DL><p>\n",
       {{"Top & first", "https://top.example/"},
        {"My bank", "https://bank.example/?a=1&b=2", "Banking", "", "", "Savings & loans"},
        {"Caf\x82 <Paris>", "https://cafe.example", "Caf\x82s"},
        {"Loans ?", "https://loan.example", "Banking"},
        {"Last", "https://last.example"}},
       1,
       0,
       0,
       0,
       true},
      {"bookmarks: entries without an address left out and counted, repeats once",
       "folders.html",
       "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
       "<DT><H3>Folder</H3>\n<DL><p>\n<DT><A HREF=\"\">Empty</A>\n<HR>\n"
       "<DT><A>No link</A>\n<DT><A HREF=\"https://a\">A</A>\n<DT><A HREF=\"https://a\">A</A>\n"
       "</DL><p>\n</DL>\n",
       {{"A", "https://a", "Folder"}},
       0,
       0,
       3,
       1},
      {"bookmarks: a Ctrl-Z byte becomes ?, the female sign its CP437 byte",
       "marks.htm",
       "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n"
       "<DT><A HREF=\"https://v.example\">Venus &#9792; \x1A</A>\n</DL><p>\n",
       {{"Venus \x0C ?", "https://v.example"}},
       1,
       0},
  };
}

// Runs one import from start to end and returns the summary, or the error box, as it stood on the
// screen. Everything the user presses is queued beforehand, in the order the screens appear.
class ImportFileTest : public testing::SiteOpsTest {
 protected:
  // `cut`: the import first asks about sites a DOS file cannot keep whole,
  // and is told to cut them; *asked (if given) is the screen of the question.
  std::string Import(const std::string& name, ImportMode mode = kImportReplace, bool cut = false,
                     std::string* asked = nullptr) {
    std::string shot;
    if (cut) {
      std::string question;
      SnapThenPress(asked ? asked : &question, 'u');
    }
    // Queued last because the script is played in order and this is the final screen, after any
    // question.
    SnapThenPress(&shot);
    EXPECT_TRUE(Run([&] { ImportTextFile(ui, state, name, mode); }));
    // A key left over would mean that an expected screen never came up.
    EXPECT_TRUE(backend.script_done());
    return shot;
  }
};

TEST_F(ImportFileTest, EachKindOfFile) {
  for (const ImportCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    // The old site must be gone afterwards: the import replaces the table, and the whole data file
    // is compared below.
    WriteSites({{"old"}});
    WriteBytes(c.file_name, c.bytes);
    std::string asked;
    const std::string shot = Import(c.file_name, kImportReplace, c.asks, &asked);
    // Not every ? brings up the question. Characters that CP437 lacks do, but control bytes that
    // become ? are only counted: the row for zed.csv has two changed fields and asks nothing.
    if (c.asks) {
      EXPECT_TRUE(Has(asked, "not fit this DOS data file")) << asked;
    }
    EXPECT_EQ(DataBytes(), TableBytes(c.sites));
    // The number is of sites stored, without repeats and skipped entries: four rows in twice.csv
    // give 2 records.
    EXPECT_TRUE(Has(shot, "Imported  " + std::to_string(c.sites.size()) + " records."));
    // Each of these four checks works both ways: a count above zero must be on the summary with
    // its number, and a count of zero must not be shown as a line ending in 0.
    EXPECT_EQ(
        Has(shot, "Fields with ? for unknown characters: " + std::to_string(c.changed_fields)),
        c.changed_fields > 0);
    EXPECT_EQ(Has(shot, "Sites with a field cut short: " + std::to_string(c.cut_sites)),
              c.cut_sites > 0);
    EXPECT_EQ(Has(shot, "Entries without an address, left out: " + std::to_string(c.no_address)),
              c.no_address > 0);
    EXPECT_EQ(Has(shot, "Sites already there, left out: " + std::to_string(c.duplicates)),
              c.duplicates > 0);
    // Whatever its label, no line may report a count of zero; the summary leaves such lines out.
    EXPECT_FALSE(Has(shot, ": 0"));
  }
}

// The DOS text of old goes in byte for byte: every byte above 127 is the
// CP437 character it always was, CR LF and lone CR end lines, LF is a byte.
TEST_F(ImportFileTest, DosTextIsReadByteForByteAsEver) {
  std::string dos;
  std::vector<SiteFields> sites;
  // Sixteen sites with eight bytes each cover 128 to 255, every value once. The first name is n
  // followed by 80 to 87.
  for (int b = 128; b < 256; b += 8) {
    std::string name = "n";
    for (int k = 0; k < 8; ++k) name.push_back(static_cast<char>(b + k));
    // C3 A9 would be a single letter in UTF-8 and has to stay two bytes here. The file as a whole
    // is not valid UTF-8, as its first name already has 80 straight after a plain n.
    sites.push_back({name, "a\nb", "\xC3\xA9", "u", "p", "c"});
    // Mixes the line ends within one site: the LF in "a\nb" belongs to the address, the user name
    // ends at a lone CR, and the other lines end in CR LF.
    dos += name + "\r\na\nb\r\n\xC3\xA9\r\nu\rp\r\nc\r\n";
  }
  WriteBytes("DOS.TXT", dos);
  const std::string shot = Import("DOS.TXT");
  EXPECT_EQ(DataBytes(), TableBytes(sites));
  // No byte may have been replaced on the way, since each one above 127 is a CP437 character
  // already.
  EXPECT_FALSE(Has(shot, "Fields with ?"));
}

TEST_F(ImportFileTest, RefusedFilesSayWhyAndChangeNothing) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      // Read on, the rest of the file would be one field of one site.
      {"open.csv",
       "title,notes\nT,\"open\nto the end\nU,closed\n",
       {"open.csv: a quote opened on line 2 is never closed,",
        "so its rows cannot be told apart. Nothing was imported."}},
      {"later.csv",
       "title,notes\r\nA,\"two\r\nlines\"\r\nB,\"x\"\"y\"\r\nC,\"open\r\n",
       {"later.csv: a quote opened on line 5 is never closed,"}},
      // The name as every message shows one (CP437 on the screen).
      {"caf\xC3\xA9.csv", "name,url\n\"A", {"caf\x82.csv: a quote opened on line 2"}},
  };
  // Both modes are tried because a refusal has to come before either one touches the data file.
  for (const ImportMode mode : {kImportAppend, kImportReplace}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      // Written afresh for each case, so that a table damaged by one case cannot affect the next.
      WriteSites({{"kept"}});
      WriteBytes(c.name, c.bytes);
      const std::string shot = Import(c.name, mode);
      EXPECT_TRUE(Has(shot, "Error"));
      for (const std::string& line : c.lines) EXPECT_TRUE(Has(shot, line)) << line << shot;
      EXPECT_FALSE(Has(shot, "Import Complete!"));
      EXPECT_EQ(DataBytes(), TableBytes({{"kept"}}));
      // A replacing import keeps the former table under this name, so its absence shows that the
      // replacement never began.
      EXPECT_FALSE(testing_support::Exists(state.data_file_name + ".old"));
    }
  }
}

TEST_F(ImportFileTest, SummaryGrowsOnlyForWhatItHasToSay) {
  WriteSites({{"kept"}});
  // One field earns both lines of the summary: the euro sign becomes ?, and with it and a space in
  // front the name is 41 characters long, so it is cut to 32 as well.
  WriteBytes("BOTH.TXT", "\xE2\x82\xAC " + kLongName + "\nx\n");
  std::vector<std::string> rows;
  backend.PushKey('u');  // cut what a DOS file cannot keep
  // The rows are read between the two keys: after 'u' has answered the question and before Enter
  // closes the summary.
  backend.PushAction([&] {
    // Row counts from 1 and the vector from 0, so screen row 9 is rows[8] and screen row 15 is
    // rows[14].
    for (int r = 1; r <= 25; ++r) rows.push_back(Row(r));
  });
  backend.PushKey(tk::kKeyEnter);
  ASSERT_TRUE(Run([&] { ImportTextFile(ui, state, "BOTH.TXT", kImportReplace); }));
  std::string all;
  // Joined into one text, so that the searches below need not know the row and a failure prints
  // the whole screen.
  for (const std::string& row : rows) all += row + "\n";
  // Four lines and the key line: 7 rows inside the frame (title on screen
  // row 9, key line on row 15), as wide as the longest line needs.
  EXPECT_TRUE(Has(all, "Imported  1 records.")) << all;
  EXPECT_TRUE(Has(all, "Fields with ? for unknown characters: 1")) << all;
  EXPECT_TRUE(Has(all, "Sites with a field cut short: 1")) << all;
  // This line belongs to a replacing import and names the file that holds the former table.
  EXPECT_TRUE(Has(all, "The old sites are kept in " + state.data_file_name + ".old")) << all;
  EXPECT_NE(rows[8].find("Import Complete!"), std::string::npos) << all;
  EXPECT_NE(rows[14].find("Press any key to continue"), std::string::npos) << all;
}

}  // namespace
}  // namespace sites
