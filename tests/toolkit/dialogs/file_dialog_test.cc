// The file-open dialog on the headless back-end, in a temporary folder made
// the current one: what it lists, moving between folders, and the name it
// answers with.
#include "toolkit/dialogs/file_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/directory.h"
#include "support/common/temp_dir.h"
#include "toolkit/screen/headless_backend.h"
#include "toolkit/screen/keys.h"
#include "toolkit/toolkit.h"

namespace tk {
namespace {

using testing_support::ScopedChdir;
using testing_support::TempDir;
using testing_support::WriteBytes;

// The 16 x 52 dialog is centred: its interior starts at screen row 5,
// column 15. Inside: the Name field on row 1 from column 8, the folder line
// on row 3, the list from row 4 at column 2 (36 wide, 10 high), Open and
// Cancel at column 40 on rows 4 and 6.
constexpr int kTop = (25 - 16) / 2 + 1;
// The outer frame starts at (80 - 52) / 2 = 14, and the + 1 steps over it to the first interior
// column, 15.
constexpr int kLeft = (80 - 52) / 2 + 1;
// Dialog rows count from 1 inside the frame, so row 0 is the frame's top line: ScreenRow(0) = 5 +
// 0 - 1 = 4, while ScreenRow(6), the Cancel row, is 10. ScreenCol works the same way with column
// 14 as the left edge.
int ScreenRow(int row) { return kTop + row - 1; }
int ScreenCol(int col) { return kLeft + col - 1; }
constexpr int kListRows = 10;

// TextAt returns a fixed width of cells, so the padding has to go before a comparison with a plain
// name. A name that really ends in blanks would lose them here.
std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Reads the list off the screen down to the first blank row, so a short list gives just its
// entries. At most ten come back: entries scrolled out of view are not seen.
std::vector<std::string> ListLines(const Screen& s) {
  std::vector<std::string> lines;
  for (int i = 0; i < kListRows; ++i) {
    std::string line = TrimRight(s.TextAt(ScreenRow(4 + i), ScreenCol(2), 36));
    if (line.empty()) break;
    lines.push_back(line);
  }
  return lines;
}

std::string NameField(const Screen& s) {
  return TrimRight(s.TextAt(ScreenRow(1), ScreenCol(8), 42));
}

// Each test gets a fresh folder, back-end and toolkit. A test queues its input first and then
// calls Run, because the dialog works through the queue inside that one call.
class FileDialogTest : public ::testing::Test {
 protected:
  FileDialogTest() : toolkit_(backend_) {
    // The extensions differ in case to prove that "*.DAT" ignores it. "c.txt" and "notes" are
    // there to be left out of the list.
    for (const char* name : {"A.DAT", "b.dat", "zeta.Dat", "c.txt", "notes"})
      WriteBytes(dir_.File(name), "x");
    std::filesystem::create_directory(dir_.File("Sub"));
    // A folder whose own name matches the mask: it must be listed among the folders, with a slash,
    // and not among the files.
    std::filesystem::create_directory(dir_.File("empty.DAT"));
    WriteBytes(dir_.File("Sub/inner.DAT"), "x");
    WriteBytes(dir_.File("Sub/x.txt"), "x");
    toolkit_.OpenDesktop(DesktopSettings{});
  }

  // Queues a copy of the screen to be taken when the input before it has been handled. It has to
  // be queued ahead of Run, since afterwards the dialog is gone from the screen.
  void Snap() {
    backend_.PushAction([this] { shots_.push_back(backend_.screen()); });
  }
  // The keys go behind whatever is already in the queue, so a test can push text, clicks and
  // snapshots first and pass just the closing key here. An empty answer stands for a cancelled
  // dialog.
  std::string Run(const std::vector<int>& keys, const char* mask = "*.DAT") {
    for (int key : keys) backend_.PushKey(key);
    return RunFileOpenDialog(toolkit_, "Open New Data File", mask, FileDialogSettings{});
  }

  // The order of these members matters: chdir_ needs the path of dir_, and toolkit_ is built on
  // backend_. They are destroyed in reverse, so each user goes before what it uses.
  TempDir dir_;
  ScopedChdir chdir_{dir_.path()};
  HeadlessBackend backend_;
  Toolkit toolkit_;
  std::vector<Screen> shots_;
};

// "../" comes first, then folders, then files, each group sorted without regard to case. In plain
// byte order "Sub/" would stand before "empty.DAT/".
const std::vector<std::string> kTopList = {"../",   "empty.DAT/", "Sub/",
                                           "A.DAT", "b.dat",      "zeta.Dat"};

TEST_F(FileDialogTest, ListsFoldersAndTheFilesMatchingTheMaskInAnyCase) {
  Snap();
  EXPECT_EQ(Run({kKeyEsc}), "");
  ASSERT_EQ(shots_.size(), 1u);
  const Screen& s = shots_[0];
  EXPECT_EQ(ListLines(s), kTopList);
  EXPECT_EQ(NameField(s), "*.DAT");
  EXPECT_NE(s.RowText(ScreenRow(0)).find(" Open New Data File "), std::string::npos);
  const std::string folder_line = TrimRight(s.TextAt(ScreenRow(3), ScreenCol(2), 48));
  const std::string want = platform::CurrentDirectory() + "/*.DAT";
  // The folder line has 48 columns. A longer path keeps its end, where the mask is: three dots and
  // the last 45 characters. A text of 60 loses its first 15.
  EXPECT_EQ(folder_line, want.size() <= 48 ? want : "..." + want.substr(want.size() - 45));
  EXPECT_EQ(s.At(ScreenRow(2), ScreenCol(2)).attr, 0x30);
  EXPECT_EQ(s.At(ScreenRow(3), ScreenCol(2)).attr, 0x3F);
  EXPECT_EQ(s.At(ScreenRow(0), ScreenCol(0)).attr, 0x3F);  // frame corner
  // The dialog must take its window away before it returns.
  EXPECT_TRUE(toolkit_.Windows().empty());
}

TEST_F(FileDialogTest, EveryWayOfCancellingAnswersEmpty) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    bool click_cancel;
  };
  // A bare 'c' works as a hot key just after Tab has left the Name field, since inside the field
  // it would be typed as text.
  const std::vector<Case> cases = {
      {"Esc in the Name field", {kKeyEsc}, false},
      {"Esc in the list", {kKeyTab, kKeyEsc}, false},
      {"Alt-C", {AltKey('c')}, false},
      {"C alone outside the Name field", {kKeyTab, 'c'}, false},
      {"a click on Cancel", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.click_cancel) backend_.PushClick(ScreenRow(6), ScreenCol(43));
    EXPECT_EQ(Run(c.keys), "");
    // The cases share one back-end, so a key left unread here would become the first input of the
    // next case.
    EXPECT_TRUE(backend_.script_done());
    EXPECT_TRUE(toolkit_.Windows().empty());
    EXPECT_EQ(toolkit_.Modal(), nullptr);
  }
}

TEST_F(FileDialogTest, AnswersWithTheChosenOrTypedName) {
  auto typed = [](const std::string& text) {
    // Each char is widened to one key code. That suits the ASCII names used here; a byte above
    // 0x7F could turn negative where char is signed.
    std::vector<int> keys(text.begin(), text.end());
    keys.push_back(kKeyEnter);
    return keys;
  };
  // The first list is taken by value, so joining two scripts leaves the originals alone.
  auto then = [](std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* what;
    std::vector<int> keys;
    std::string answer;
  };
  // Tab puts the bar on "../", the first entry, so three Downs reach "A.DAT" at index 3. Entering
  // "Sub/" puts the bar on "../" again, which is why a single Down finds "inner.DAT" and an
  // immediate Enter goes back up. Answers are relative to the current folder, not to the folder
  // last listed: hence "Sub/inner.DAT", but a bare "zeta.Dat" after returning.
  const std::vector<Case> cases = {
      {"Enter on a file", {kKeyTab, kKeyDown, kKeyDown, kKeyDown, kKeyEnter}, "A.DAT"},
      {"Space on the last file", {kKeyTab, kKeyEnd, kKeySpace}, "zeta.Dat"},
      {"the bar fills in the name, Open takes it",
       {kKeyTab, kKeyDown, kKeyDown, kKeyDown, kKeyDown, AltKey('o')},
       "b.dat"},
      {"a typed name replaces the mask", typed("new.dat"), "new.dat"},
      {"a typed name inside a sub-folder", typed("Sub/inner.DAT"), "Sub/inner.DAT"},
      {"a file chosen inside a sub-folder",
       {kKeyTab, kKeyDown, kKeyDown, kKeyEnter, kKeyDown, kKeyEnter},
       "Sub/inner.DAT"},
      {"a folder typed, then a name in it", then(typed("Sub"), typed("made.dat")), "Sub/made.dat"},
      {"a folder typed with its slash", then(typed("Sub/"), typed("x.dat")), "Sub/x.dat"},
      {"into a folder and back up",
       {kKeyTab, kKeyDown, kKeyDown, kKeyEnter, kKeyEnter, kKeyEnd, kKeyEnter},
       "zeta.Dat"},
      {"an absolute name elsewhere", typed("/no/such/dir/x.dat"), "/no/such/dir/x.dat"},
      {"blank Name: Enter does nothing", then({kKeySpace, kKeyEnter}, typed("z.dat")), "z.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Run(c.keys), c.answer);
    EXPECT_TRUE(backend_.script_done());
  }
}

// Names in any script, or in bytes that are no UTF-8 at all: listed as CP437
// with '?' for what it lacks, and answered in their own bytes.
TEST_F(FileDialogTest, NamesCp437LacksAreListedAndChosenByTheirOwnBytes) {
  const std::string odd = dir_.File("odd \xC5\x82\xE2\x82\xAC\xFF");  // "odd ł€" and a stray byte
  std::filesystem::create_directory(odd);
  for (const char* name : {"x€y.dat", "\xFF\xFE.dat", "łódź.dat", "café.dat"})
    WriteBytes(odd + "/" + name, "x");
  std::filesystem::create_directory(odd + "/ł€");
  WriteBytes(odd + "/ł€/in.dat", "x");
  // With the current folder moved here, files in it are answered by bare name. This local object
  // is destroyed before the fixture's chdir_, so the two changes are undone in nested order.
  ScopedChdir into_odd(odd);

  Snap();
  EXPECT_EQ(Run({kKeyEsc}), "");
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_EQ(ListLines(shots_[0]), (std::vector<std::string>{"../",
                                                            "?"
                                                            "?/",
                                                            "??.dat",
                                                            "?\xA2"
                                                            "d?.dat",
                                                            "caf\x82.dat", "x?y.dat"}));
  const std::string folder_line = TrimRight(shots_[0].TextAt(ScreenRow(3), ScreenCol(2), 48));
  // Three marks for three units: one each for the two letters CP437 lacks and one for the stray
  // byte.
  EXPECT_TRUE(
      folder_line.ends_with("/odd ??"
                            "?/*.DAT"))
      << folder_line << " (not the root)";

  struct Case {
    const char* what;
    std::vector<int> keys;
    std::string answer;
  };
  // The text shown is not enough to find the file again, so the answer must come from the entry
  // itself. "x?y.dat" in the Name field even looks like a wildcard, yet Open has to return
  // "x€y.dat". In the last case key 0x82 is CP437 for "é" and comes back as its two UTF-8 bytes.
  const std::vector<Case> cases = {
      {"Enter on the entry", {kKeyTab, kKeyEnd, kKeyEnter}, "x€y.dat"},
      {"bytes that are no UTF-8", {kKeyTab, kKeyDown, kKeyDown, kKeyEnter}, "\xFF\xFE.dat"},
      {"the bar fills in the name with '?', Open takes the entry, not a mask",
       {kKeyTab, kKeyEnd, AltKey('o')},
       "x€y.dat"},
      {"into such a folder and a file in it",
       {kKeyTab, kKeyDown, kKeyEnter, kKeyEnd, kKeyEnter},
       "ł€/in.dat"},
      {"a typed CP437 name is spelled in UTF-8",
       {'c', 'a', 'f', 0x82, '.', 'd', 'a', 't', kKeyEnter},
       "café.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Run(c.keys), c.answer);
    EXPECT_TRUE(backend_.script_done());
  }
}

TEST_F(FileDialogTest, AFileOutsideTheCurrentFolderIsAnsweredWithItsFullPath) {
  ScopedChdir into_sub(dir_.File("Sub"));
  // The expected prefix is built from the current folder as the platform reports it, not from
  // dir_, so that a different spelling of the same path does not matter.
  const std::string up = platform::ParentDirectory(platform::CurrentDirectory());
  backend_.PushText("../A.DAT");
  EXPECT_EQ(Run({kKeyEnter}), up + "/A.DAT");
  // The same rule holds for a file picked from the list: Enter on "../" shows the parent folder,
  // and End goes to its last file.
  EXPECT_EQ(Run({kKeyTab, kKeyEnter, kKeyEnd, kKeyEnter}), up + "/zeta.Dat");
}

TEST_F(FileDialogTest, ANameWithWildcardsBecomesTheMask) {
  backend_.PushText("*.txt");
  backend_.PushKey(kKeyEnter);
  Snap();
  // One typed name does two things: it moves to "Sub" and sets the mask there. The Name field then
  // keeps just the "*.TXT" part, and "inner.DAT" drops out of the list.
  backend_.PushText("Sub/*.TXT");
  backend_.PushKey(kKeyEnter);
  Snap();
  EXPECT_EQ(Run({kKeyEsc}), "");
  ASSERT_EQ(shots_.size(), 2u);
  // Folders stay listed whatever the mask is, even "empty.DAT/" under "*.txt".
  EXPECT_EQ(ListLines(shots_[0]), (std::vector<std::string>{"../", "empty.DAT/", "Sub/", "c.txt"}));
  EXPECT_EQ(NameField(shots_[0]), "*.txt");
  EXPECT_EQ(ListLines(shots_[1]), (std::vector<std::string>{"../", "x.txt"}));
  EXPECT_EQ(NameField(shots_[1]), "*.TXT");
}

TEST_F(FileDialogTest, MovingTheBarShowsTheEntryInTheNameField) {
  backend_.PushKeys({kKeyTab, kKeyDown});
  Snap();
  // Two more Downs go from index 1 to index 3, past "Sub/" to the first file.
  backend_.PushKeys({kKeyDown, kKeyDown});
  Snap();
  EXPECT_EQ(Run({kKeyEsc}), "");
  EXPECT_EQ(NameField(shots_[0]), "empty.DAT/");
  EXPECT_EQ(NameField(shots_[1]), "A.DAT");
}

TEST_F(FileDialogTest, ADoubleClickEntersAFolderOrChoosesAFile) {
  // The list starts on dialog row 4, so index 2 is on row 6. The first click moves the bar and the
  // second, on the same line, enters the folder.
  const int sub_row = ScreenRow(4 + 2);  // the third line, "Sub/"
  backend_.PushClick(sub_row, ScreenCol(4));
  backend_.PushClick(sub_row, ScreenCol(4));
  Snap();
  const int inner_row = ScreenRow(4 + 1);
  backend_.PushClick(inner_row, ScreenCol(4));
  backend_.PushClick(inner_row, ScreenCol(4));
  // No keys are needed: the last double click chooses the file and ends the dialog.
  EXPECT_EQ(Run({}), "Sub/inner.DAT");
  EXPECT_EQ(ListLines(shots_[0]), (std::vector<std::string>{"../", "inner.DAT"}));
}

TEST_F(FileDialogTest, TwoClicksFarApartInTimeOnlySelect) {
  const int row = ScreenRow(4 + 3);  // "A.DAT"
  backend_.PushClick(row, ScreenCol(4));
  // The 20 sets this click apart from the first in time. Without it the pair would count as a
  // double click and choose the file, and the snapshot and Esc would come too late.
  backend_.PushClick(row, ScreenCol(4), 20);
  Snap();
  EXPECT_EQ(Run({kKeyEsc}), "");
  EXPECT_EQ(NameField(shots_[0]), "A.DAT");
}

TEST_F(FileDialogTest, TheEndOfTheSessionClosesTheDialog) {
  // After Tab the script is empty, and the dialog's next read throws SessionEnded. The window and
  // the modal state must be cleaned up while that exception passes through.
  EXPECT_THROW(Run({kKeyTab}), SessionEnded);
  EXPECT_TRUE(toolkit_.Windows().empty());
  EXPECT_EQ(toolkit_.Modal(), nullptr);
}

}  // namespace
}  // namespace tk
