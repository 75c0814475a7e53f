#include "toolkit/controls/static_text.h"

namespace tk {

// '~' marks are dropped: a label has no hot letter of its own to press.
StaticText::StaticText(const ControlSpec& spec, const FormColours& colours)
    : Control(spec, colours), caption_(ParseHotText(spec.caption)) {}

int StaticText::Width() const { return static_cast<int>(caption_.plain.size()); }

void StaticText::Draw(Canvas& canvas, const DrawState&) const {
  canvas.Put(spec().row, spec().col, caption_.plain, colours().text);
}

}  // namespace tk
