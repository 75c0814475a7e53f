// What a paste into a DOS field delivered, kept while the paste lasts, so
// that the part the full field turned away can go into the long field that
// takes its place. The text may be a password: it is wiped when dropped,
// and growing leaves no copy behind.
#pragma once

#include <string>

namespace view {

// A key a paste delivers as text (the toolkit passes no other on to a field).
bool IsPastedText(int key);

class PastedText {
 public:
  PastedText() = default;
  ~PastedText() { Wipe(); }
  PastedText(const PastedText&) = delete;
  PastedText& operator=(const PastedText&) = delete;

  // A paste begins into form control `control`.
  void Begin(int control);
  // The paste ends; what it delivered is kept until Wipe.
  void End() { active_ = false; }
  bool active() const { return active_; }
  int control() const { return control_; }
  // One pasted key (IsPastedText).
  void Add(int key);
  // The characters after the kept-th key a DOS field takes (a CP437 byte):
  // what the field turned away once it was full.
  std::u32string RestAfter(int kept) const;
  void Wipe();

 private:
  bool active_ = false;
  int control_ = 0;
  std::u32string chars_;    // each pasted key's character
  std::u32string is_byte_;  // 1 where the key was a CP437 byte
};

}  // namespace view
