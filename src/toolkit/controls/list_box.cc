#include "toolkit/controls/list_box.h"

#include <algorithm>

#include "toolkit/screen/cell_text.h"
#include "toolkit/screen/events.h"
#include "toolkit/screen/keys.h"
#include "toolkit/toolkit.h"

namespace tk {

ListBox::ListBox(const ControlSpec& spec, const FormColours& colours) : Control(spec, colours) {}

int ListBox::line_count() const { return source_ ? source_->LineCount() : 0; }

void ListBox::Bind(const std::vector<std::string>* lines, int16_t* selection) {
  table_.lines = lines;
  Bind(lines ? &table_ : nullptr, selection);
}

void ListBox::Bind(LineSource* source, int16_t* selection) {
  source_ = source;
  selection_ = selection;
  // A selection from outside the table starts the list at line 1.
  const int line = selection_ ? *selection_ : selected_;
  Move(line >= 1 && line <= line_count() ? line : 1);
}

// A table that shrank under the selection keeps it on its last line.
void ListBox::Reload() { Move(selection_ ? *selection_ : selected_); }

void ListBox::Store() {
  if (selection_) *selection_ = static_cast<int16_t>(selected_);
}

void ListBox::Move(int line) {
  const int n = line_count();
  selected_ = n == 0 ? 0 : std::clamp(line, 1, n);
  const int max_top = std::max(n - rows() + 1, 1);
  if (selected_ >= 1) {
    if (selected_ < top_) top_ = selected_;
    if (selected_ >= top_ + rows()) top_ = selected_ - rows() + 1;
  }
  top_ = std::clamp(top_, 1, max_top);
  Store();
}

void ListBox::SelectLine(int line) {
  const int n = line_count();
  const int target = n == 0 ? 0 : std::clamp(line, 1, n);
  if (target >= 1 && (target < top_ || target >= top_ + rows())) {
    top_ = (target - 1) / rows() * rows() + 1;
  }
  Move(target);
}

void ListBox::Draw(Canvas& canvas, const DrawState& state) const {
  const FormColours& c = colours();
  // An unfocused list still shows where its selection is, inverted.
  const uint8_t inverse = static_cast<uint8_t>(((c.field & 0x07) << 4) | ((c.field >> 4) & 0x0F));
  const int n = line_count();
  const int width = Width();
  for (int i = 0; i < rows(); ++i) {
    const int line = top_ + i;
    const int row = spec().row + i;
    uint8_t attr = c.field;
    // The focus colour may differ from the field's in its hue only, which
    // a terminal without colours cannot show: the mark reverses it there.
    if (line == selected_ && line >= 1) attr = state.focused ? c.focus | kSelectedMark : inverse;
    if (line <= n && source_->Utf8()) {
      DrawUtf8Line(canvas, row, source_->Line(line), attr);
      continue;
    }
    // Each cell is written once: the text, then the blanks after it.
    const std::string_view text =
        line > n ? std::string_view() : source_->Line(line).substr(0, static_cast<size_t>(width));
    canvas.Put(row, spec().col, text, attr);
    const int len = static_cast<int>(text.size());
    canvas.Fill(row, spec().col + len, width - len, ' ', attr);
  }
}

void ListBox::DrawUtf8Line(Canvas& canvas, int row, std::string_view text, uint8_t attr) const {
  const int width = Width();
  if (width <= 0) return;
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<uint8_t>(c);
    return b >= 0x20 && b < 0x7F;
  });
  if (!plain) {
    const std::vector<Cell> cells = FittedUtf8Cells(text, width, attr);
    canvas.PutCells(row, spec().col, cells, width);
    return;
  }
  // Printable ASCII is its own CP437 picture, a byte a cell: most lines
  // are drawn without laying them out.
  const auto len = static_cast<int>(text.size());
  if (len <= width) {
    canvas.Put(row, spec().col, text, attr);
    canvas.Fill(row, spec().col + len, width - len, ' ', attr);
    return;
  }
  canvas.Put(row, spec().col, text.substr(0, static_cast<size_t>(width - 1)), attr);
  canvas.Set(row, spec().col + width - 1, kCutMark, attr);
}

EventCode ListBox::HandleKey(int key, Toolkit&) {
  switch (key) {
    case kKeyUp: Move(selected_ - 1); return kEvListMove;
    case kKeyDown: Move(selected_ + 1); return kEvListMove;
    case kKeyPgUp:
      top_ = std::max(top_ - rows(), 1);
      Move(selected_ - rows());
      return kEvListMove;
    case kKeyPgDn:
      top_ += rows();
      Move(selected_ + rows());
      return kEvListMove;
    case kKeyHome: Move(1); return kEvListMove;
    case kKeyEnd: Move(line_count()); return kEvListMove;
    case kKeyEnter:
    case kKeySpace: return kEvListChoose;
    case kKeyIns: return kEvIns;
    case kKeyDel: return kEvDel;
    default: return kNotHandled;
  }
}

EventCode ListBox::HandleClick(const ControlClick& click, Toolkit&) {
  const int line = top_ + click.row - spec().row;
  if (line < 1 || line > line_count()) return kEvNone;
  // The first press of the pair selected the line; the list does not
  // scroll between the two.
  if (click.clicks == 2 && line == selected_) return kEvListChoose;
  Move(line);
  return kEvListMove;
}

}  // namespace tk
