/*
 * Collects a paste's characters in step with flags marking byte keys, so the text past a full
 * field can be cut out later.
 */
#include "view/pasted_text.h"

#include <algorithm>
#include <cstddef>

#include "toolkit/screen/keys.h"

namespace view {

bool IsPastedText(int key) {
  return (tk::IsCharKey(key) && key >= tk::kKeySpace) || tk::IsUnicodeCharKey(key);
}

void PastedText::Begin(int control) {
  Wipe();
  active_ = true;
  control_ = control;
}

void PastedText::Add(int key) {
  // Grown by hand because push_back's own reallocation would free the old buffer with the text
  // still in it.
  if (chars_.size() == chars_.capacity()) {
    std::u32string bigger;
    bigger.reserve(std::max<size_t>(256, 2 * chars_.capacity()));
    bigger = chars_;
    std::fill(chars_.begin(), chars_.end(), U'\0');
    chars_.swap(bigger);
  }
  chars_.push_back(tk::TypedChar(key));
  is_byte_.push_back(tk::IsCharKey(key) ? 1 : 0);
}

std::u32string PastedText::RestAfter(int kept) const {
  size_t i = 0;
  // Only byte keys count: flags 1,0,1,0 with kept 2 stop at index 3.
  for (int taken = 0; i < chars_.size() && taken < kept; ++i) {
    if (is_byte_[i] != 0) ++taken;
  }
  return chars_.substr(i);
}

void PastedText::Wipe() {
  std::fill(chars_.begin(), chars_.end(), U'\0');
  chars_.clear();
  is_byte_.clear();
  active_ = false;
}

}  // namespace view
