#include "toolkit/controls/choice.h"

#include "toolkit/screen/events.h"
#include "toolkit/screen/keys.h"

namespace tk {

namespace {
constexpr int kMarkWidth = 4;  // "(*) "
}

Choice::Choice(const ControlSpec& spec, const FormColours& colours)
    : Control(spec, colours), width_(spec.width) {
  int widest = 0;
  for (const auto& option : spec.options) {
    options_.push_back(ParseHotText(option));
    widest = std::max(widest, static_cast<int>(options_.back().plain.size()));
  }
  if (width_ <= 0) width_ = widest + kMarkWidth;
}

void Choice::BindData(std::span<uint8_t> data) {
  const int offset = spec().offset;
  byte_ = offset >= 0 && offset < static_cast<int>(data.size()) ? &data[offset] : nullptr;
}

int Choice::value() const {
  if (!byte_) return 0;
  const int v = *byte_;
  return v >= 1 && v <= static_cast<int>(options_.size()) ? v : 0;
}

void Choice::Set(int value) {
  if (byte_ && value >= 1 && value <= static_cast<int>(options_.size()))
    *byte_ = static_cast<uint8_t>(value);
}

void Choice::Draw(Canvas& canvas, const DrawState& state) const {
  const FormColours& c = colours();
  const int chosen = value();
  for (int i = 0; i < static_cast<int>(options_.size()); ++i) {
    const int row = spec().row + i;
    const bool bar = state.focused && (chosen == i + 1 || (chosen == 0 && i == 0));
    const uint8_t attr = bar ? c.focus : c.text;
    const uint8_t hot = bar ? FocusedHot(c) : c.hot;
    canvas.Fill(row, spec().col, width_, ' ', attr);
    canvas.Put(row, spec().col, chosen == i + 1 ? "(*)" : "( )", attr);
    // The option text stops at the control's width.
    HotText shown = options_[i];
    const int room = std::max(width_ - kMarkWidth, 0);
    if (static_cast<int>(shown.plain.size()) > room) shown.plain.resize(static_cast<size_t>(room));
    canvas.PutHot(row, spec().col + kMarkWidth, shown, attr, hot);
  }
}

EventCode Choice::HandleKey(int key, Toolkit&) {
  const int n = static_cast<int>(options_.size());
  const int v = value();
  switch (key) {
    case kKeyUp: Set(v == 0 ? 1 : std::max(v - 1, 1)); return kEvNone;
    case kKeyDown: Set(v == 0 ? 1 : std::min(v + 1, n)); return kEvNone;
    case kKeyHome: Set(1); return kEvNone;
    case kKeyEnd: Set(n); return kEvNone;
    case kKeySpace:
      if (v == 0) Set(1);
      return kEvNone;
    default: return kNotHandled;
  }
}

EventCode Choice::HandleClick(const ControlClick& click, Toolkit&) {
  Set(click.row - spec().row + 1);
  return kEvNone;
}

EventCode Choice::HandleHotLetter(char letter) {
  for (int i = 0; i < static_cast<int>(options_.size()); ++i) {
    if (letter != 0 && options_[i].hot_letter() == letter) {
      Set(i + 1);
      return kEvNone;
    }
  }
  return kNotHandled;
}

std::optional<std::pair<int, int>> Choice::Cursor() const {
  const int v = value();
  return std::make_pair(spec().row + (v == 0 ? 0 : v - 1), spec().col + 1);
}

}  // namespace tk
