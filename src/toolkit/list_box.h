// A scrolling list of text lines from a table the caller owns: entries
// 1 .. size()-1 are the lines (entry 0 is never shown), `height` of them at a
// time, each cut at the control's width. The selected line number (1-based;
// 0 while the table is empty) is kept in a 16-bit variable the caller binds,
// and always matches what is highlighted. An order, when bound, shows a
// part of the table without copying it: line i is then entry order[i - 1].
//
// Up, Down, PgUp, PgDn, Home and End move the selection (kEvListMove);
// Enter and Space choose the selected line (kEvListChoose; the event's key
// tells which); Ins and Del give kEvIns and kEvDel. A click selects a line
// (kEvListMove); a double click on a line chooses it (kEvListChoose, with a
// click count of 2). Only the visible page is ever drawn, and no key costs
// time proportional to the table's size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/control.h"

namespace tk {

class ListBox : public Control {
 public:
  ListBox(const ControlSpec& spec, const FormColours& colours);

  // All must outlive the list or be re-bound; any may be null (no order:
  // the whole table, in its own order).
  void Bind(const std::vector<std::string>* lines, int16_t* selection,
            const std::vector<int16_t>* order = nullptr);
  // Selects `line` (clamped to the table) and, when it is not in view,
  // shows the page that holds it.
  void SelectLine(int line);

  int line_count() const;
  int selected() const { return selected_; }
  int top() const { return top_; }  // first line in view

  void Reload() override;
  void Draw(Canvas& canvas, const DrawState& state) const override;
  int HandleKey(int key, Toolkit& toolkit) override;
  int HandleClick(const ControlClick& click, Toolkit& toolkit) override;

 private:
  int rows() const { return Height(); }
  // Sets the selection and scrolls just enough to keep it in view.
  void Move(int line);
  void Store();

  const std::string& Line(int line) const;

  const std::vector<std::string>* lines_ = nullptr;
  const std::vector<int16_t>* order_ = nullptr;
  int16_t* selection_ = nullptr;
  int selected_ = 0;
  int top_ = 1;
};

}  // namespace tk
