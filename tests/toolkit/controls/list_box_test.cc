// The list control in a form like the record view: a list (control 1) and
// the View, Add, Mark, Delete, Edit and Print buttons, driven through the
// toolkit's event wait on the headless back-end.
#include "toolkit/controls/list_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/controls/form.h"
#include "toolkit/screen/cell_text.h"
#include "toolkit/screen/events.h"
#include "toolkit/screen/headless_backend.h"
#include "toolkit/screen/keys.h"
#include "toolkit/toolkit.h"

namespace tk {
namespace {

constexpr int kList = 1;
constexpr int kRows = 5;
constexpr int kWidth = 20;

FormSpec ListForm() {
  FormSpec spec;
  spec.rows = 10;
  spec.cols = 40;
  spec.field_attr = 0x1F;
  spec.focus_attr = 0x4E;
  ControlSpec list;
  list.kind = ControlKind::kList;
  list.id = kList;
  list.row = 1;
  list.col = 2;
  list.width = kWidth;
  list.height = kRows;
  spec.controls.push_back(list);
  const struct {
    const char* caption;
    int command;
  } buttons[] = {{"~V~iew", 10021},   {"~A~dd", 10022},  {"~M~ark", 10024},
                 {"~D~elete", 10026}, {"~E~dit", 10027}, {"~P~rint", 10029}};
  int col = 1;
  for (const auto& b : buttons) {
    ControlSpec c;
    c.kind = ControlKind::kButton;
    c.id = 10 + col;
    c.row = 7;
    c.col = col;
    c.caption = b.caption;
    c.command = EventCode(b.command);
    spec.controls.push_back(c);
    col += 6;
  }
  return spec;
}

// Entry 0 stays empty and is never shown; entry n reads "line n".
std::vector<std::string> Lines(int count) {
  std::vector<std::string> lines(1);
  for (int n = 1; n <= count; ++n) lines.push_back("line " + std::to_string(n));
  return lines;
}

class ListBoxTest : public ::testing::Test {
 protected:
  void Open(int count, int16_t selection = 1) {
    lines_ = Lines(count);
    selection_ = selection;
    form_ = toolkit_.Open(std::make_unique<Form>(ListForm()));
    form_->BindList(kList, &lines_, &selection_);
  }
  int Press(int key) {
    backend_.PushKey(key);
    last_ = toolkit_.WaitEvent();
    return last_.code;
  }
  // A press on list row `row` (1-based, as on screen).
  int ClickRow(int row, uint32_t ticks_before) {
    backend_.PushClick(form_->top() + row, form_->left() + 2 + 3, ticks_before);
    last_ = toolkit_.WaitEvent();
    return last_.code;
  }
  std::string RowText(int row) {
    toolkit_.Refresh();
    return backend_.screen().TextAt(form_->top() + row, form_->left() + 2, kWidth);
  }
  uint8_t RowAttr(int row) {
    toolkit_.Refresh();
    return backend_.screen().At(form_->top() + row, form_->left() + 2).attr;
  }
  static std::string Padded(std::string text) {
    text.resize(kWidth, ' ');
    return text;
  }

  HeadlessBackend backend_;
  Toolkit toolkit_{backend_};
  Form* form_ = nullptr;
  std::vector<std::string> lines_;
  int16_t selection_ = 0;
  Event last_;  // the last event the wait returned
};

// --- Binding and drawing ------------------------------------------------------

TEST_F(ListBoxTest, BindKeepsASelectionInsideTheTableAndResetsOthers) {
  const struct {
    int count;
    int16_t before;
    int16_t after;
  } cases[] = {{12, 3, 3},  {12, 12, 12}, {12, 0, 1}, {12, -4, 1},
               {12, 13, 1}, {0, 5, 0},    {0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " lines, selection " << c.before);
    Open(c.count, c.before);
    EXPECT_EQ(selection_, c.after);
    toolkit_.Close(form_);
  }
}

TEST_F(ListBoxTest, ShowsEntriesFromOneCutAtTheWidth) {
  Open(3);
  lines_[2] = "a line much longer than the list is wide";
  form_->Redraw();
  EXPECT_EQ(RowText(1), Padded("line 1"));
  EXPECT_EQ(RowText(2), "a line much longer t");
  EXPECT_EQ(RowText(3), Padded("line 3"));
  EXPECT_EQ(RowText(4), Padded(""));
  EXPECT_EQ(RowText(5), Padded(""));
  // The cell right of the list is the form's, not the list's.
  toolkit_.Refresh();
  EXPECT_EQ(backend_.screen().At(form_->top() + 2, form_->left() + 2 + kWidth).ch, ' ');
}

// UTF-8 lines (a long-field file's list): laid out in cells, wide
// characters two cells, cut at the width with the cut mark in the last cell.
TEST_F(ListBoxTest, Utf8LinesTakeTheirCellsAndShowWhereTheyAreCut) {
  class Utf8Lines : public LineSource {
   public:
    std::vector<std::string> lines;
    int LineCount() const override { return static_cast<int>(lines.size()); }
    std::string_view Line(int n) override { return lines[static_cast<size_t>(n - 1)]; }
    bool Utf8() const override { return true; }
  } source;
  source.lines = {
      "東京 bank",                        // 9 cells
      "a line much longer than the box",  // ASCII, cut
      "漢字漢字漢字漢字漢字漢字",         // 24 cells: the 10th cell would halve one
      "école and café",
      std::string(kWidth, 'x'),  // exactly the width: no mark
  };
  selection_ = 1;
  form_ = toolkit_.Open(std::make_unique<Form>(ListForm()));
  form_->BindList(kList, &source, &selection_);
  toolkit_.Refresh();
  const Screen& screen = backend_.screen();
  const auto row_utf8 = [&](int row) {
    return screen.Utf8At(form_->top() + row, form_->left() + 2, kWidth);
  };
  EXPECT_EQ(row_utf8(1), "東京 bank" + std::string(kWidth - 9, ' '));
  EXPECT_EQ(row_utf8(2), "a line much longer \u25BA");
  EXPECT_EQ(row_utf8(3), "漢字漢字漢字漢字漢 \u25BA");
  EXPECT_EQ(row_utf8(4), "école and café" + std::string(kWidth - 14, ' '));
  EXPECT_EQ(row_utf8(5), std::string(kWidth, 'x'));
  const Cell first = screen.At(form_->top() + 1, form_->left() + 2);
  EXPECT_EQ(first.uni, U'東');
  EXPECT_EQ(first.part, CellPart::kWideLeft);
  EXPECT_EQ(screen.At(form_->top() + 1, form_->left() + 3).part, CellPart::kWideRight);
  EXPECT_EQ(screen.At(form_->top() + 2, form_->left() + 1 + kWidth).ch, kCutMark);
  // Nothing is drawn past the list's width.
  EXPECT_EQ(screen.At(form_->top() + 3, form_->left() + 2 + kWidth).ch, ' ');
}

TEST_F(ListBoxTest, SelectedLineIsHighlighted) {
  Open(4, 2);
  // Focused: the focus colour, marked as the selection for terminals
  // without colours.
  EXPECT_EQ(RowAttr(2), 0x4E | kSelectedMark);
  EXPECT_EQ(RowAttr(1), 0x1F);
  EXPECT_EQ(RowAttr(3), 0x1F);
  Press(kKeyTab);  // the focus leaves for the first button
  EXPECT_EQ(RowAttr(2), 0xF1 & 0x7F) << "unfocused: the field colour inverted";
  EXPECT_EQ(RowAttr(1), 0x1F);
}

// --- Keys ---------------------------------------------------------------------

TEST_F(ListBoxTest, MovementKeysMoveTheSelectionAndScroll) {
  const struct {
    const char* name;
    int16_t start;
    int key;
    int selected;
    int top;
  } cases[] = {
      {"Down", 1, kKeyDown, 2, 1},
      {"Up at the top", 1, kKeyUp, 1, 1},
      {"Down past the page", 5, kKeyDown, 6, 2},
      {"Down at the end", 12, kKeyDown, 12, 8},
      {"Up", 12, kKeyUp, 11, 8},
      {"PgDn", 1, kKeyPgDn, 6, 6},
      {"PgDn near the end", 10, kKeyPgDn, 12, 8},
      {"PgUp", 12, kKeyPgUp, 7, 3},
      {"PgUp near the top", 3, kKeyPgUp, 1, 1},
      {"Home", 9, kKeyHome, 1, 1},
      {"End", 2, kKeyEnd, 12, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open(12, c.start);
    EXPECT_EQ(Press(c.key), kEvListMove);
    EXPECT_EQ(selection_, c.selected);
    EXPECT_EQ(RowText(1), Padded("line " + std::to_string(c.top)));
    EXPECT_EQ(RowAttr(c.selected - c.top + 1), 0x4E | kSelectedMark);
    toolkit_.Close(form_);
  }
}

TEST_F(ListBoxTest, EnterAndSpaceChooseAndLeaveTheirKey) {
  for (int key : {kKeyEnter, kKeySpace}) {
    SCOPED_TRACE(key);
    Open(12, 4);
    EXPECT_EQ(Press(key), kEvListChoose);
    EXPECT_EQ(last_.key, key);
    EXPECT_EQ(selection_, 4);
    toolkit_.Close(form_);
  }
}

TEST_F(ListBoxTest, OtherKeysGiveTheirCodesOrPressButtons) {
  const struct {
    int key;
    int code;
  } cases[] = {
      {kKeyIns, kEvIns}, {kKeyDel, kEvDel},    {'v', 10021},         {'A', 10022},
      {'m', 10024},      {'d', 10026},         {AltKey('e'), 10027}, {'p', 10029},
      {'q', kEvIgnored}, {kKeyEsc, kEvCancel}, {kKeyF1, kEvHelp},
  };
  Open(12, 4);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Press(c.key), c.code);
    EXPECT_EQ(form_->focused_control_id(), kList);
    EXPECT_EQ(selection_, 4);
  }
}

TEST_F(ListBoxTest, EmptyTableKeepsSelectionZero) {
  Open(0);
  for (int key : {kKeyDown, kKeyEnd, kKeyPgDn, kKeyHome}) {
    EXPECT_EQ(Press(key), kEvListMove);
    EXPECT_EQ(selection_, 0);
  }
  EXPECT_EQ(RowText(1), Padded(""));
}

// --- Mouse ----------------------------------------------------------------------

TEST_F(ListBoxTest, SecondPressOnTheSameLineWithinEightTicksChooses) {
  const struct {
    const char* name;
    int second_row;
    uint32_t ticks_apart;
    int code;
    int selected;
    int clicks;
  } cases[] = {
      {"same line, 8 ticks", 3, 8, kEvListChoose, 3, 2},
      {"same line, 1 tick", 3, 1, kEvListChoose, 3, 2},
      {"same line, 9 ticks", 3, 9, kEvListMove, 3, 1},
      {"another line", 4, 1, kEvListMove, 4, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open(12, 1);
    Press(kKeyTab);  // the first click also brings the focus back
    EXPECT_EQ(ClickRow(3, 50), kEvListMove);
    EXPECT_EQ(selection_, 3);
    EXPECT_EQ(form_->focused_control_id(), kList);
    EXPECT_EQ(ClickRow(c.second_row, c.ticks_apart), c.code);
    EXPECT_EQ(selection_, c.selected);
    EXPECT_EQ(last_.clicks, c.clicks);
    EXPECT_EQ(last_.key, kKeyNone) << "a click is never taken for a key";
    toolkit_.Close(form_);
  }
}

TEST_F(ListBoxTest, ThirdQuickPressStartsAgain) {
  Open(12, 1);
  EXPECT_EQ(ClickRow(2, 50), kEvListMove);
  EXPECT_EQ(ClickRow(2, 2), kEvListChoose);
  EXPECT_EQ(ClickRow(2, 2), kEvListMove);
  EXPECT_EQ(ClickRow(2, 2), kEvListChoose);
}

TEST_F(ListBoxTest, PressOnTheSelectedLineCountsAsAFirstPress) {
  Open(12, 2);
  EXPECT_EQ(ClickRow(2, 50), kEvListMove);
  EXPECT_EQ(selection_, 2);
  EXPECT_EQ(ClickRow(2, 3), kEvListChoose);
}

TEST_F(ListBoxTest, PressBelowTheLastLineChangesNothing) {
  Open(3, 2);
  EXPECT_EQ(ClickRow(5, 50), kEvNone);
  EXPECT_EQ(selection_, 2);
}

TEST_F(ListBoxTest, PressOnAScrolledListPicksTheLineShown) {
  Open(12, 12);  // lines 8..12 in view
  EXPECT_EQ(ClickRow(2, 50), kEvListMove);
  EXPECT_EQ(selection_, 9);
}

// --- Program calls ------------------------------------------------------------

TEST_F(ListBoxTest, SelectLineShowsThePageOfTheLineInALongTable) {
  const struct {
    int line;
    int selected;
    int top;
  } cases[] = {
      {20000, 20000, 19996},  // the page of five that holds the line
      {19998, 19998, 19996},  // already in view: no scrolling
      {7, 7, 6},
      {32767, 32767, 32763},  // the last page is kept full
      {40000, 32767, 32763},
      {0, 1, 1},
  };
  Open(32767, 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    form_->SelectLine(kList, c.line);
    EXPECT_EQ(selection_, c.selected);
    EXPECT_EQ(RowText(1), Padded("line " + std::to_string(c.top)));
    EXPECT_EQ(RowText(c.selected - c.top + 1), Padded("line " + std::to_string(c.selected)));
    EXPECT_EQ(RowAttr(c.selected - c.top + 1), 0x4E | kSelectedMark);
  }
}

TEST_F(ListBoxTest, RedrawRereadsTheTableAndTheSelection) {
  Open(12, 12);
  lines_.resize(9);  // eight lines now
  form_->Redraw();
  EXPECT_EQ(selection_, 8);
  EXPECT_EQ(RowText(5), Padded("line 8"));
  selection_ = 2;  // the program moved it
  form_->Redraw();
  EXPECT_EQ(RowText(1), Padded("line 2"));
  EXPECT_EQ(RowAttr(1), 0x4E | kSelectedMark);
  lines_.clear();
  form_->Redraw();
  EXPECT_EQ(selection_, 0);
  EXPECT_EQ(RowText(1), Padded(""));
}

TEST_F(ListBoxTest, RebindingKeepsAValidSelection) {
  Open(12, 6);
  form_->BindList(kList, &lines_, &selection_);
  EXPECT_EQ(selection_, 6);
  Press(kKeyDown);
  EXPECT_EQ(selection_, 7);
}

}  // namespace
}  // namespace tk
