// The print dialog on the headless back-end: what it shows for a record, the
// bytes it stores on OK, and that Cancel leaves the record alone.
#include "toolkit/dialogs/print_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/screen/headless_backend.h"
#include "toolkit/screen/keys.h"
#include "toolkit/toolkit.h"

namespace tk {
namespace {

// The 14 x 66 dialog is centred: interior cell (row, col) is screen cell
// (5 + row, 7 + col). Inside: the port choice from row 2, column 4; the
// append choice from row 2, column 26; the file name on row 7 from column 2;
// the copies on row 9 from column 10; OK and Cancel on row 11 at columns 16
// and 36.
int Row(int row) { return 5 + row; }
// (80 - 66) / 2 = 7, so column 0 is the dialog's own left edge. OK at column 16, for example,
// starts at screen column 23.
int Col(int col) { return 7 + col; }

// Builds a record in the form the dialog stores: the name is padded with spaces to the full field
// and has no terminating NUL. The field is filled with spaces first, then the name is laid over
// it; a name longer than the field is cut.
PrintSettings Record(uint8_t port, const std::string& name, uint8_t append, uint8_t copies) {
  PrintSettings s;
  s.port = port;
  std::memset(s.file_name, ' ', sizeof s.file_name);
  std::memcpy(s.file_name, name.data(), std::min(name.size(), sizeof s.file_name));
  s.append = append;
  s.copies = copies;
  return s;
}

// Compares records by their raw bytes, so that a NUL in place of a padding space counts as a
// difference.
std::string Bytes(const PrintSettings& s) {
  return std::string(reinterpret_cast<const char*>(&s), sizeof s);
}

// A fresh back-end and toolkit for each test; toolkit_ is built on backend_, so backend_ must be
// declared first.
class PrintDialogTest : public ::testing::Test {
 protected:
  PrintDialogTest() : toolkit_(backend_) { toolkit_.OpenDesktop(DesktopSettings{}); }

  void Snap() {
    backend_.PushAction([this] { shots_.push_back(backend_.screen()); });
  }
  void Type(const std::string& text) { backend_.PushText(text); }
  // Adds the keys to those already queued and runs the dialog on the caller's record. True means
  // OK and a stored record, false a cancel.
  bool Run(PrintSettings& s, const std::vector<int>& keys) {
    for (int key : keys) backend_.PushKey(key);
    return RunPrintDialog(toolkit_, s);
  }

  HeadlessBackend backend_;
  Toolkit toolkit_;
  std::vector<Screen> shots_;
};

TEST_F(PrintDialogTest, AZeroedRecordShowsPortOneAndAnEmptyName) {
  PrintSettings s{};
  Snap();
  EXPECT_FALSE(Run(s, {kKeyEsc}));
  ASSERT_EQ(shots_.size(), 1u);
  const Screen& sc = shots_[0];
  EXPECT_EQ(sc.TextAt(Row(2), Col(4), 8), "(*) LPT1");
  EXPECT_EQ(sc.TextAt(Row(3), Col(4), 8), "( ) LPT2");
  EXPECT_EQ(sc.TextAt(Row(4), Col(4), 8), "( ) LPT3");
  EXPECT_EQ(sc.TextAt(Row(2), Col(26), 16), "(*) Replace file");
  EXPECT_EQ(sc.TextAt(Row(7), Col(2), 60), std::string(60, ' '));
  EXPECT_EQ(sc.TextAt(Row(9), Col(10), 3), "0  ");
  // The screen showed LPT1 for port 0, yet after Esc the record still holds zero bytes: what is
  // displayed is not written back on a cancel.
  EXPECT_EQ(Bytes(s), std::string(63, '\0'));
}

TEST_F(PrintDialogTest, AFilledRecordShowsItsValues) {
  PrintSettings s = Record(2, "LIST.TXT", 1, 13);
  Snap();
  EXPECT_FALSE(Run(s, {kKeyEsc}));
  const Screen& sc = shots_[0];
  EXPECT_EQ(sc.TextAt(Row(3), Col(4), 8), "(*) LPT2");
  EXPECT_EQ(sc.TextAt(Row(2), Col(4), 8), "( ) LPT1");
  EXPECT_EQ(sc.TextAt(Row(3), Col(26), 18), "(*) Append to file");
  // The ninth character is a blank, which shows that the name ends there.
  EXPECT_EQ(sc.TextAt(Row(7), Col(2), 9), "LIST.TXT ");
  EXPECT_EQ(sc.TextAt(Row(9), Col(10), 3), "13 ");
}

TEST_F(PrintDialogTest, OkStoresExactlyTheChosenValues) {
  struct Case {
    const char* what;
    std::vector<int> keys;  // after the dialog opens, focus on the port
    bool clicks;
  };
  // Two Downs take the port from LPT1 to LPT3. The hot letter 'a' moves the focus to the append
  // choice as well as setting it, so one Tab from there reaches the name field.
  const std::vector<Case> cases = {
      {"arrows and Tab", {kKeyDown, kKeyDown, kKeyTab, kKeyDown, kKeyTab}, false},
      {"hot letters", {'3', 'a', kKeyTab}, false},
      {"clicks", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrintSettings s{};
    // The keys are queued here and not through Run because the typed name and copies must follow
    // them.
    for (int key : c.keys) backend_.PushKey(key);
    if (c.clicks) {
      backend_.PushClick(Row(4), Col(6));   // LPT3
      backend_.PushClick(Row(3), Col(30));  // Append to file
      backend_.PushClick(Row(7), Col(2));   // the name field
    }
    Type("out.txt");
    if (c.clicks) {
      backend_.PushClick(Row(9), Col(10));
    } else {
      backend_.PushKey(kKeyTab);
    }
    Type("2");
    if (c.clicks) backend_.PushClick(Row(11), Col(18));  // OK
    // In the click case OK has already been clicked in the script, so no Enter is added.
    EXPECT_TRUE(Run(s, c.clicks ? std::vector<int>{} : std::vector<int>{kKeyEnter}));
    EXPECT_EQ(Bytes(s), Bytes(Record(3, "out.txt", 1, 2)));
  }
}

TEST_F(PrintDialogTest, CopiesTakeDigitsOnly) {
  struct Case {
    const char* what;
    std::vector<int> keys;  // in the copies field, which holds "1"
    uint8_t copies;
  };
  // The first accepted digit replaces the "1" and later ones are appended, so '4', '2' gives 42
  // and not 142. A refused key does not use up that replacement: a blank followed by '7' gives 7,
  // not 17. The largest case, 255, is the limit of the uint8_t field.
  const std::vector<Case> cases = {
      {"one digit", {'2'}, 2},
      {"two digits", {'4', '2'}, 42},
      {"letters are refused", {'r', 'e', 'c'}, 1},
      {"digits among letters", {'1', 'x', '2'}, 12},
      {"a blank is refused", {' ', '7'}, 7},
      {"a typed zero", {'0'}, 0},
      {"Backspace then a digit replaces", {kKeyBackspace, '2'}, 2},
      {"the largest value", {'2', '5', '5'}, 255},
      {"untouched", {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrintSettings s = Record(1, "", 0, 1);
    // Three Tabs lead from the port over the append choice and the name to the copies.
    backend_.PushKeys({kKeyTab, kKeyTab, kKeyTab});
    for (int key : c.keys) backend_.PushKey(key);
    EXPECT_TRUE(Run(s, {kKeyEnter}));
    EXPECT_EQ(s.copies, c.copies);
  }
}

// OK on a number the record cannot hold, or on no number at all, keeps the
// dialog open with a word on the status row; a second OK takes what it shows.
TEST_F(PrintDialogTest, CopiesOutOfRangeOrMissingAreSaidAndNotPrinted) {
  struct Case {
    const char* what;
    std::vector<int> keys;
    const char* note;
    std::vector<int> then;
    uint8_t copies;
  };
  // 300 is cut to 255 in the field itself, so the next Enter stores the corrected number. Del
  // empties the whole field, and a digit is needed before OK goes through.
  const std::vector<Case> cases = {
      {"too large", {'3', '0', '0'}, "Copies cut to 255", {kKeyEnter}, 255},
      {"emptied", {kKeyDel}, "Copies: type a number from 0 to 255", {'3', kKeyEnter}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shots_.clear();
    PrintSettings s = Record(1, "", 0, 1);
    backend_.PushKeys({kKeyTab, kKeyTab, kKeyTab});
    for (int key : c.keys) backend_.PushKey(key);
    backend_.PushKey(kKeyEnter);
    // Taken between the two OKs, while the dialog is still open and the note is on the bottom row.
    Snap();
    EXPECT_TRUE(Run(s, c.then));
    ASSERT_EQ(shots_.size(), 1u);
    EXPECT_NE(shots_[0].RowText(kScreenRows - 1).find(c.note), std::string::npos)
        << shots_[0].RowText(kScreenRows - 1);
    EXPECT_EQ(s.copies, c.copies);
  }
}

TEST_F(PrintDialogTest, OkOnValuesTheRecordCannotMeanStoresWhatWasShown) {
  struct Case {
    const char* what;
    PrintSettings in;
    PrintSettings out;
  };
  PrintSettings nul_name = Record(2, "", 0, 1);
  // Record pads with spaces, so the field is zeroed first to get "AB" followed by NULs. The stored
  // form must have spaces there again.
  std::memset(nul_name.file_name, 0, sizeof nul_name.file_name);
  std::memcpy(nul_name.file_name, "AB", 2);
  const std::vector<Case> cases = {
      {"port 0 is LPT1", Record(0, "x", 0, 1), Record(1, "x", 0, 1)},
      {"port 9 is LPT1", Record(9, "x", 0, 1), Record(1, "x", 0, 1)},
      {"NULs in the name become spaces", nul_name, Record(2, "AB", 0, 1)},
      {"append 7 is replace", Record(3, "x", 7, 1), Record(3, "x", 0, 1)},
      {"a valid record stays as it is", Record(2, "LIST.TXT", 1, 4), Record(2, "LIST.TXT", 1, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrintSettings s = c.in;
    // OK without any editing: what changes in the record comes from the dialog's reading of it,
    // not from input.
    EXPECT_TRUE(Run(s, {AltKey('o')}));
    EXPECT_EQ(Bytes(s), Bytes(c.out));
  }
}

TEST_F(PrintDialogTest, CancelLeavesTheRecordByteForByte) {
  // An append value of 7 would be stored as 0 on OK, and the NULs set below as spaces. Even an
  // unedited write-back would therefore show in the byte comparison.
  PrintSettings before = Record(2, "abc", 7, 9);
  std::memset(before.file_name + 3, 0, 20);  // a NUL run the dialog would store as spaces
  struct Case {
    const char* what;
    int key;  // 0: a click on Cancel
  };
  const Case cases[] = {{"Esc", kKeyEsc}, {"Alt-C", AltKey('c')}, {"Cancel button", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrintSettings s = before;
    // Together with the text typed below, this changes the four values, so a cancel that stored
    // one of them would be caught.
    backend_.PushKeys({kKeyDown, kKeyTab, kKeyDown, kKeyTab});
    Type("zzz");
    backend_.PushKey(kKeyTab);
    Type("5");
    if (c.key) {
      backend_.PushKey(c.key);
    } else {
      backend_.PushClick(Row(11), Col(38));
    }
    EXPECT_FALSE(RunPrintDialog(toolkit_, s));
    EXPECT_EQ(Bytes(s), Bytes(before));
    EXPECT_TRUE(toolkit_.Windows().empty());
  }
}

TEST_F(PrintDialogTest, TheDialogIsModalWhileItRunsAndThePreviousModalComesBack) {
  // The toolkit takes ownership of the window; the plain pointer is kept for the comparisons
  // below.
  Window* list = toolkit_.Open(std::make_unique<Window>(5, 20, "list", WindowStyle{}));
  toolkit_.SetModal(list);
  Window* modal_inside = nullptr;
  // The action runs in the middle of the dialog's input loop, the one moment at which its own
  // modal window can be seen. It captures by reference, so modal_inside must outlive the Run call.
  backend_.PushAction([&] { modal_inside = toolkit_.Modal(); });
  PrintSettings s{};
  EXPECT_FALSE(Run(s, {kKeyEsc}));
  EXPECT_NE(modal_inside, nullptr);
  EXPECT_NE(modal_inside, list);
  // The dialog must restore the modal window it found, not just clear the setting.
  EXPECT_EQ(toolkit_.Modal(), list);
  EXPECT_EQ(toolkit_.Windows(), std::vector<Window*>{list});
}

TEST_F(PrintDialogTest, TheEndOfTheSessionClosesTheDialog) {
  PrintSettings s = Record(1, "keep", 0, 1);
  const std::string before = Bytes(s);
  // Down has already moved the choice to LPT2 when the script ends. The edit must be lost with the
  // dialog, so the record is compared with a copy of its bytes taken beforehand.
  EXPECT_THROW(Run(s, {kKeyDown}), SessionEnded);
  EXPECT_TRUE(toolkit_.Windows().empty());
  EXPECT_EQ(Bytes(s), before);
}

}  // namespace
}  // namespace tk
