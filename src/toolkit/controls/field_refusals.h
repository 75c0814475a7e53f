// What a text field tells the user when it refuses a typed or pasted
// character, shared by the DOS byte field and the UTF-8 field.
//
// A refused key beeps once for a run of refusals, not once a key. A field
// that is full says so on the status row ("Field full: 15 characters at
// most"), and so does a character the field cannot keep. A pasted text
// (between kKeyPasteBegin and kKeyPasteEnd) beeps at most once, at its end,
// and when the field was too short for it the note says to how many of its
// characters it was cut. Each time a full field refuses (once a run of
// typed keys, once a paste) the toolkit's field-full hook hears of it, so
// that the program can offer a file that holds longer fields.
#pragma once

#include "toolkit/toolkit.h"

namespace tk {

class FieldRefusals {
 public:
  enum class Why {
    kFull,        // the field holds all it can
    kCannotKeep,  // a character the field does not take (digits only, no CP437 form)
  };

  void PasteBegins();
  void PasteEnds(Toolkit& toolkit, int limit);
  // A character went in.
  void Accepted();
  void Refused(Why why, int limit, Toolkit& toolkit);
  // Any other key ends a run of refusals.
  void OtherKey() { refusing_ = false; }
  void Reset();

 private:
  bool refusing_ = false;  // the last character was refused: no new beep
  struct Paste {
    bool active = false;
    int kept = 0;
    int cut = 0;      // refused for want of room
    int refused = 0;  // refused for any reason
  } paste_;
};

}  // namespace tk
