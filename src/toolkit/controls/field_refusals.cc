#include "toolkit/controls/field_refusals.h"

#include <string>

namespace tk {

void FieldRefusals::PasteBegins() {
  paste_ = Paste{};
  paste_.active = true;
}

void FieldRefusals::Accepted() {
  refusing_ = false;
  if (paste_.active) ++paste_.kept;
}

void FieldRefusals::Refused(Why why, int limit, Toolkit& toolkit) {
  if (paste_.active) {
    ++paste_.refused;
    if (why == Why::kFull) ++paste_.cut;
    return;
  }
  if (!refusing_) {
    toolkit.Beep();
    if (why == Why::kFull) toolkit.ReportFieldFull(FieldFullReport{limit, false});
  }
  // The note is shown again for every refused key: each key clears it.
  toolkit.ShowNote(why == Why::kFull
                       ? "Field full: " + std::to_string(limit) + " characters at most"
                       : std::string("This field cannot keep that character"));
  refusing_ = true;
}

void FieldRefusals::PasteEnds(Toolkit& toolkit, int limit) {
  if (paste_.active && paste_.refused > 0) {
    toolkit.Beep();
    if (paste_.cut > 0) {
      const int total = paste_.kept + paste_.refused;
      toolkit.ShowNote("Pasted text cut to " + std::to_string(paste_.kept) + " of " +
                       std::to_string(total) + " characters");
      toolkit.ReportFieldFull(FieldFullReport{limit, true, paste_.kept});
    }
  }
  paste_ = Paste{};
  refusing_ = false;
}

void FieldRefusals::Reset() {
  paste_ = Paste{};
  refusing_ = false;
}

}  // namespace tk
