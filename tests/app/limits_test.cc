// The program at its limits, run whole on the headless back-end: the
// 32,767-site table everywhere a table grows or is opened, fields holding
// every byte value, settings and import files of several megabytes, and a
// data file that may not be written.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/program_fixture.h"
#include "toolkit/screen/keys.h"

namespace {

using testing_support::Exists;
using testing_support::ProgramTest;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

constexpr size_t kRecord = 192;
constexpr int kMaxSites = 32767;
constexpr char kFullNotice[] = "The table is full (32,767 sites)";

// A record with every field filled in; `n` makes it unique.
std::string Record(int n) {
  char name[33];
  std::snprintf(name, sizeof name, "site %05d", n);
  std::string r(kRecord, ' ');
  r.replace(0, 10, name);
  const std::string address = "http://example.org/" + std::to_string(n);
  r.replace(32, address.size(), address);
  r.replace(92, 4, "link");
  r.replace(107, 3, "ann");
  r.replace(122, 6, "secret");
  r.replace(137, 7, "comment");
  return r;
}

std::string Table(int first, int count) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(count) * kRecord);
  for (int n = first; n < first + count; ++n) bytes += Record(n);
  return bytes;
}

// Six lines per site in the export format.
std::string ImportText(int first, int count) {
  std::string text;
  for (int n = first; n < first + count; ++n) {
    text += "imported " + std::to_string(n) + "\r\nhttp://import/" + std::to_string(n) +
            "\r\nnews\r\nbob\r\npw\r\nfrom a file\r\n";
  }
  return text;
}

std::string ScreenText(const tk::Screen& screen) { return screen.ToString(); }

bool Has(const tk::Screen& screen, const std::string& text) {
  return ScreenText(screen).find(text) != std::string::npos;
}

class LimitsTest : public ProgramTest {
 protected:
  std::string Data() const { return ReadBytes(dir.File("SITES.DAT")); }
  // Keys that pass the About box and open the import form's file dialog.
  void PushImport(char mode, const std::string& file) {
    backend.PushKeys({tk::kKeyEsc, 'i', mode});
    backend.PushText(file);
    backend.PushKey(tk::kKeyEnter);
  }
};

// Every way to add a site meets the same refusal on a full table, before
// the entry form opens, and leaves the file as it was.
TEST_F(LimitsTest, AddingToAFullTableIsRefusedFromEveryPlace) {
  struct Case {
    const char* where;
    std::vector<int> keys;  // after the About box, up to the add itself
  } cases[] = {
      {"main menu", {'a'}},
      {"site list, Ins", {'l', tk::kKeyIns}},
      {"site list, Add button", {'l', tk::AltKey('a')}},
      {"record view", {'g', '9', tk::kKeyEnter, 'a'}},
  };
  const std::string full = Table(1, kMaxSites);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    WriteBytes(dir.File("SITES.DAT"), full);
    backend.PushKey(tk::kKeyEsc);
    for (const int key : c.keys) backend.PushKey(key);
    tk::Screen shot;
    Snapshot(&shot);
    backend.PushKey(tk::kKeyEnter);  // dismisses the notice
    tk::Screen after;
    Snapshot(&after);
    ASSERT_EQ(RunProgram(), 0) << errors.str();
    EXPECT_TRUE(Has(shot, kFullNotice)) << ScreenText(shot);
    EXPECT_FALSE(Has(shot, "Site Details"));
    EXPECT_FALSE(Has(after, kFullNotice));
    EXPECT_FALSE(Has(after, "Site Details")) << "the form does not open after the notice";
    EXPECT_TRUE(Data() == full);
  }
}

TEST_F(LimitsTest, AnAddThatFillsTheTableIsKept) {
  WriteBytes(dir.File("SITES.DAT"), Table(1, kMaxSites - 1));
  backend.PushKeys({tk::kKeyEsc, 'a'});
  backend.PushText("\xfe the last one");
  backend.PushKeys({tk::kKeyEnter, 'a'});
  tk::Screen shot;
  Snapshot(&shot);
  ASSERT_EQ(RunProgram(), 0) << errors.str();
  const std::string data = Data();
  ASSERT_EQ(data.size(), size_t{kMaxSites} * kRecord);
  // Sorted in: 0xFE sorts after every ASCII name.
  EXPECT_EQ(data.substr(data.size() - kRecord, 14), "\xfe the last one");
  EXPECT_TRUE(Has(shot, kFullNotice)) << "the next add is refused";
}

TEST_F(LimitsTest, AnImportStopsAtTheLimitAndSaysSo) {
  struct Case {
    const char* what;
    char mode;
    int sites_before;
    int sites_in_file;
    int imported;
  } cases[] = {
      {"append past the limit", 'a', kMaxSites - 7, 10, 7},
      {"append to a full table", 'a', kMaxSites, 3, 0},
      {"append up to the limit", 'a', kMaxSites - 3, 3, 3},
      {"replace with too many", 'r', 5, kMaxSites + 4, kMaxSites},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = Table(1, c.sites_before);
    WriteBytes(dir.File("SITES.DAT"), before);
    WriteBytes(dir.File("IN.TXT"), ImportText(1, c.sites_in_file));
    PushImport(c.mode, "IN.TXT");
    tk::Screen shot;
    Snapshot(&shot);
    ASSERT_EQ(RunProgram(), 0) << errors.str();

    const std::string count = std::to_string(c.imported);
    EXPECT_TRUE(Has(shot, "Imported  " + count + " records.")) << ScreenText(shot);
    const bool stopped = c.sites_in_file > c.imported;
    EXPECT_EQ(Has(shot, "Table full: stopped at 32,767"), stopped) << ScreenText(shot);

    const std::string data = Data();
    const int kept = c.mode == 'a' ? c.sites_before : 0;
    ASSERT_EQ(data.size(), size_t(kept + c.imported) * kRecord);
    EXPECT_TRUE(data.compare(0, size_t(kept) * kRecord, before, 0, size_t(kept) * kRecord) == 0);
    if (c.imported > 0) {
      // The last site taken is the one the file held at that place.
      const std::string last = data.substr(data.size() - kRecord);
      EXPECT_EQ(last.substr(0, 32).find("imported " + count + " "), 0u) << last.substr(0, 32);
    }
  }
}

// The record count is the length over 192 rounded, halves to even: just
// above 32,767 x 192 bytes the file is refused, at start-up and from the
// main menu's Open, and is left as it was either way.
TEST_F(LimitsTest, AFileBeyondTheLimitIsRefusedAndLeftAlone) {
  struct Case {
    size_t extra_bytes;  // beyond 32,767 whole records
    bool refused;
  } cases[] = {{0, false}, {95, false}, {96, true}, {192, true}};
  const std::string full = Table(1, kMaxSites);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra_bytes);
    const std::string big = full + std::string(c.extra_bytes, 'x');

    WriteBytes(dir.File("BIG.DAT"), big);
    backend.PushKey(tk::kKeyEsc);
    tk::Screen started;
    Snapshot(&started);
    const int status = RunProgram({"BIG.DAT"});
    if (c.refused) {
      EXPECT_EQ(status, 1);
      EXPECT_NE(errors.str().find("32,767"), std::string::npos) << errors.str();
    } else {
      EXPECT_EQ(status, 0) << errors.str();
      EXPECT_TRUE(Has(started, "Number of sites: 32767")) << ScreenText(started);
    }
    EXPECT_TRUE(ReadBytes(dir.File("BIG.DAT")) == big);
    errors.str("");

    // From the menu: the dialog's answer is refused with the error window,
    // which ends the run; the file the run started on is kept too.
    WriteBytes(dir.File("SITES.DAT"), Record(1));
    backend.PushKeys({tk::kKeyEsc, 'o'});
    backend.PushText("BIG.DAT");
    backend.PushKey(tk::kKeyEnter);
    tk::Screen opened;
    Snapshot(&opened);
    backend.PushKey(tk::kKeyEnter);
    ASSERT_EQ(RunProgram(), 0);
    if (c.refused) {
      EXPECT_TRUE(Has(opened, "Error in opening file BIG.DAT")) << ScreenText(opened);
    } else {
      EXPECT_TRUE(Has(opened, "Number of sites: 32767")) << ScreenText(opened);
    }
    EXPECT_TRUE(ReadBytes(dir.File("BIG.DAT")) == big);
    EXPECT_EQ(Data(), Record(1));
  }
}

// A site whose fields hold the bytes a text file cannot: NUL, the line
// ends, Ctrl-Z, Esc, DEL and 0xFF.
class OddBytesTest : public LimitsTest {
 protected:
  static std::string OddRecord() {
    std::string r(kRecord, ' ');
    const auto put = [&r](size_t offset, const std::string& text) {
      r.replace(offset, text.size(), text);
    };
    put(0, std::string("odd\0name\r\n", 10) + "\x1a\x1b\x7f\xff");
    put(32, std::string("http://\0\r\x1a\n", 11) + "x");
    put(92, "\x01\x02\x03");
    put(107, "\x08\x09");
    put(122, std::string("p\0\r\xff", 4));
    put(137, "\x1a\x1a end");
    return r;
  }
  void SetUp() override { WriteBytes(dir.File("SITES.DAT"), Record(1) + OddRecord() + Record(3)); }
};

TEST_F(OddBytesTest, TheRecordViewShowsEveryByteAsStored) {
  backend.PushKeys({tk::kKeyEsc, 'g', '2', tk::kKeyEnter});
  tk::Screen masked, revealed;
  Snapshot(&masked);
  backend.PushKey('r');
  Snapshot(&revealed);
  ASSERT_EQ(RunProgram(), 0) << errors.str();

  const std::string odd = OddRecord();
  const std::string shown = ScreenText(revealed);
  struct Field {
    const char* name;
    size_t offset, width;
  } fields[] = {{"SiteName", 0, 32},   {"Address", 32, 60},   {"SiteType", 92, 15},
                {"Username", 107, 15}, {"Password", 122, 15}, {"Comment", 137, 55}};
  for (const Field& f : fields) {
    // The cells hold the CP437 bytes; the terminal back-end draws each as
    // its glyph, so no byte reaches the terminal as a control code.
    EXPECT_NE(shown.find(odd.substr(f.offset, f.width)), std::string::npos) << f.name;
  }
  EXPECT_EQ(ScreenText(masked).find(odd.substr(122, 15)), std::string::npos)
      << "the password stays masked until R";
  // The rest of the window is not disturbed: the title and key lines stay.
  EXPECT_TRUE(Has(revealed, "Viewing Record # 2 of  3"));
  EXPECT_TRUE(Has(revealed, "A=Add, E=Edit, D=Delete, M=Mark/Unmark, P=Print"));
}

// The lines of a file split at CR LF (a lone CR or LF stays in its line).
std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(text.substr(from, at - from));
  if (from < text.size()) lines.push_back(text.substr(from));
  return lines;
}

std::string Trimmed(const std::string& field) {
  const size_t last = field.find_last_not_of(' ');
  return last == std::string::npos ? "" : field.substr(0, last + 1);
}

std::vector<std::string> SixLines(const std::string& record) {
  return {Trimmed(record.substr(0, 32)),   Trimmed(record.substr(32, 60)),
          Trimmed(record.substr(92, 15)),  Trimmed(record.substr(107, 15)),
          Trimmed(record.substr(122, 15)), Trimmed(record.substr(137, 55))};
}

// The export writes the odd site's bytes as they are, so its CR LF inside a
// field makes extra lines and its Ctrl-Z would end a later import there;
// the sites before and after it keep their own six lines, intact.
TEST_F(OddBytesTest, AnExportKeepsTheOtherSitesWhole) {
  backend.PushKeys({tk::kKeyEsc, 'e'});
  backend.PushText("OUT.TXT");
  backend.PushKey(tk::kKeyEnter);
  ASSERT_EQ(RunProgram(), 0) << errors.str();
  const std::string text = ReadBytes(dir.File("OUT.TXT"));
  ASSERT_FALSE(text.empty());

  const std::vector<std::string> lines = CrLfLines(text);
  const std::vector<std::string> first = SixLines(Record(1));
  const std::vector<std::string> last = SixLines(Record(3));
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6), first);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 6, lines.end()), last);
  // In between, the odd site exactly as stored, each field ended by CR LF.
  std::string odd_lines;
  for (const std::string& line : SixLines(OddRecord())) odd_lines += line + "\r\n";
  EXPECT_NE(text.find(odd_lines), std::string::npos);
  EXPECT_EQ(
      text.size(), odd_lines.size() + [&] {
        size_t n = 0;
        for (const auto& l : first) n += l.size() + 2;
        for (const auto& l : last) n += l.size() + 2;
        return n;
      }());
}

TEST_F(OddBytesTest, ATextListingKeepsTheOtherSitesOnTheirOwnLines) {
  backend.PushKeys({tk::kKeyEsc, 'p', 't', tk::kKeyEnter});
  backend.PushText("LIST.TXT");
  backend.PushKey(tk::kKeyEnter);
  ASSERT_EQ(RunProgram(), 0) << errors.str();
  const std::string text = ReadBytes(dir.File("LIST.TXT"));
  ASSERT_FALSE(text.empty());
  for (const int n : {1, 3}) {
    const std::string r = Record(n);
    const std::string name = Trimmed(r.substr(0, 32));
    const std::string address = Trimmed(r.substr(32, 60));
    bool found = false;
    for (const std::string& line : CrLfLines(text)) {
      const size_t at = line.find(name);
      found = found || (at != std::string::npos && line.find(address, at) != std::string::npos);
    }
    EXPECT_TRUE(found) << "site " << n << " in\n" << text;
  }
  EXPECT_NE(text.find(OddRecord().substr(0, 14)), std::string::npos)
      << "the odd name is listed as stored";
}

TEST_F(LimitsTest, ASettingsFileOfSeveralMegabytesIsRead) {
  // Megabytes of lines before the section; none holds a '[', which would
  // start a section of its own.
  std::string ini;
  const std::string filler = "; a long comment line of the settings file, repeated\r\n";
  while (ini.size() < 6 * 1024 * 1024) ini += filler;
  ini += "[General]\r\nBackups=SITES.BAK\r\n";
  WriteBytes(dir.File("LINKVLT.INI"), ini);
  const std::string table = Table(1, 3);
  WriteBytes(dir.File("SITES.DAT"), table);
  // Deleting a site backs the table up first, to the name the setting gives.
  backend.PushKeys({tk::kKeyEsc, 'l', tk::kKeyDel, tk::kKeyEnter});
  ASSERT_EQ(RunProgram(), 0) << errors.str();
  EXPECT_EQ(ReadBytes(dir.File("SITES.BAK")), table);
  EXPECT_EQ(Data(), Table(2, 2));
}

TEST_F(LimitsTest, AnImportFileOfSeveralMegabytesIsRead) {
  // Over-long lines are cut to their fields' widths.
  const std::string pad(100, '-');
  std::string text;
  const int sites = 9000;
  for (int n = 1; n <= sites; ++n) {
    for (int field = 0; field < 6; ++field) text += std::to_string(n) + "/" + pad + "\r\n";
  }
  ASSERT_GT(text.size(), size_t{5} * 1024 * 1024);
  WriteBytes(dir.File("BIG.TXT"), text);
  WriteBytes(dir.File("SITES.DAT"), Table(1, 2));
  PushImport('r', "BIG.TXT");
  backend.PushKey('u');  // cut the sites, as a DOS file keeps them
  tk::Screen shot;
  Snapshot(&shot);
  ASSERT_EQ(RunProgram(), 0) << errors.str();
  EXPECT_TRUE(Has(shot, "Imported  9000 records.")) << ScreenText(shot);
  const std::string data = Data();
  ASSERT_EQ(data.size(), size_t{sites} * kRecord);
  for (const int n : {1, 4500, sites}) {
    const std::string r = data.substr(size_t(n - 1) * kRecord, kRecord);
    const std::string line = std::to_string(n) + "/" + pad;
    EXPECT_EQ(r.substr(0, 32), line.substr(0, 32)) << n;
    EXPECT_EQ(r.substr(32, 60), line.substr(0, 60)) << n;
    EXPECT_EQ(r.substr(137, 55), line.substr(0, 55)) << n;
  }
}

// Runs `body` as a user that cannot write the files root made, in a child
// process when the test runs as root (root writes anything). Returns the
// child's exit code, or -1 when no such user can be switched to.
int AsUnprivilegedUser(const std::function<int()>& body) {
  if (geteuid() != 0) return body();
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr || nobody->pw_uid == 0) return -1;
  const uid_t uid = nobody->pw_uid;
  const gid_t gid = nobody->pw_gid;
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(100);
    _exit(body());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return 101;
  return WEXITSTATUS(status) == 100 ? -1 : WEXITSTATUS(status);
}

// A data file on a medium the program may not write (here: a file and a
// folder without write permission for it) is refused with a clear error,
// and nothing in the folder changes.
TEST_F(LimitsTest, AReadOnlyDataFileIsRefusedAndNotChanged) {
  const std::string table = Table(1, 3);
  WriteBytes(dir.File("RO.DAT"), table);
  WriteBytes(dir.File("SITES.DAT"), Record(7));
  ASSERT_EQ(chmod(dir.File("RO.DAT").c_str(), 0444), 0);
  // SITES.DAT stays writable, so that a run can start on it.
  ASSERT_EQ(chmod(dir.File("SITES.DAT").c_str(), 0666), 0);
  ASSERT_EQ(chmod(dir.File("LINKVLT.HLP").c_str(), 0644), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  struct Restore {
    std::string path;
    ~Restore() { chmod(path.c_str(), 0700); }
  } restore{dir.path()};

  // Each child reports through its exit code: 0 when every check held.
  const int at_start = AsUnprivilegedUser([&] {
    const int status = RunProgram({"RO.DAT"});
    const std::string said = errors.str();
    if (status != 1) return 1;
    if (said.find("RO.DAT") == std::string::npos) return 2;
    if (said.find("ermission") == std::string::npos) return 3;  // "Permission denied"
    return 0;
  });
  if (at_start == -1) GTEST_SKIP() << "running as root with no unprivileged user to switch to";
  EXPECT_EQ(at_start, 0) << "1: exit status, 2/3: the error does not say which file and why";

  const int from_menu = AsUnprivilegedUser([&] {
    backend.PushKeys({tk::kKeyEsc, 'o'});
    backend.PushText("RO.DAT");
    backend.PushKey(tk::kKeyEnter);
    tk::Screen shot;
    Snapshot(&shot);
    backend.PushKey(tk::kKeyEnter);
    if (RunProgram() != 0) return 1;
    return Has(shot, "Error in opening file RO.DAT") ? 0 : 2;
  });
  EXPECT_EQ(from_menu, 0) << "1: exit status, 2: no error window";

  EXPECT_EQ(ReadBytes(dir.File("RO.DAT")), table);
  EXPECT_EQ(ReadBytes(dir.File("SITES.DAT")), Record(7));
  EXPECT_FALSE(Exists(dir.File("linkvlt.$$$")));
}

}  // namespace
