// A scrolling list of text lines from a table the caller owns: entries
// 1 .. size()-1 are the lines (entry 0 is never shown), or from a line
// source that makes them when asked, `height` of them at a time, each cut at
// the control's width (a UTF-8 source's lines with the cut mark, cell_text.h). The selected line
// number (1-based; 0 while the table is empty) is kept in a 16-bit variable the caller binds, and
// always matches what is highlighted.
//
// Up, Down, PgUp, PgDn, Home and End move the selection (kEvListMove);
// Enter and Space choose the selected line (kEvListChoose; the event's key
// tells which); Ins and Del give kEvIns and kEvDel. A click selects a line
// (kEvListMove); a double click on a line chooses it (kEvListChoose, with a
// click count of 2). Only the visible page is ever drawn, and no key costs
// time proportional to the table's size.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/controls/control.h"
#include "toolkit/controls/line_source.h"

namespace tk {

class ListBox : public Control {
 public:
  ListBox(const ControlSpec& spec, const FormColours& colours);

  // Both must outlive the list or be re-bound; either may be null.
  void Bind(const std::vector<std::string>* lines, int16_t* selection);
  // Lines from a source: only those drawn are ever asked for.
  void Bind(LineSource* source, int16_t* selection);
  // Selects `line` (clamped to the table) and, when it is not in view,
  // shows the page that holds it.
  void SelectLine(int line);

  int line_count() const;
  int selected() const { return selected_; }
  int top() const { return top_; }  // first line in view

  void Reload() override;
  void Draw(Canvas& canvas, const DrawState& state) const override;
  EventCode HandleKey(int key, Toolkit& toolkit) override;
  EventCode HandleClick(const ControlClick& click, Toolkit& toolkit) override;

 private:
  int rows() const { return Height(); }
  void DrawUtf8Line(Canvas& canvas, int row, std::string_view text, uint8_t attr) const;
  // Sets the selection and scrolls just enough to keep it in view.
  void Move(int line);
  void Store();

  // A table bound by the caller, seen through the same interface as a source.
  class TableLines : public LineSource {
   public:
    const std::vector<std::string>* lines = nullptr;
    int LineCount() const override {
      return lines && !lines->empty() ? static_cast<int>(lines->size()) - 1 : 0;
    }
    std::string_view Line(int n) override { return (*lines)[static_cast<size_t>(n)]; }
  };

  TableLines table_;
  LineSource* source_ = nullptr;
  int16_t* selection_ = nullptr;
  int selected_ = 0;
  int top_ = 1;
};

}  // namespace tk
