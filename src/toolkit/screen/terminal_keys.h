// Turning what a terminal sends into keys, apart from curses. Curses decodes
// the sequences its terminfo entry names; everything else arrives as plain
// characters: an Esc, then the rest of a sequence the entry does not know
// (the Linux console's ESC[[A for F1, xterm's ESC[1;2P for Shift+F1), or a
// letter typed with Alt held. These functions are pure so that the decoding
// can be tested without a terminal.
#pragma once

#include <cstddef>
#include <string_view>

#include "toolkit/screen/keys.h"

namespace tk {

struct EscapeMatch {
  enum class Kind {
    kIncomplete,  // a prefix of a longer sequence: read more, or finish it
    kEvent,       // event holds a key or a mouse press
    kIgnored,     // a whole sequence that means nothing here: drop it
  };
  Kind kind = Kind::kIncomplete;
  InputEvent event;
  // Characters used up, counted from the Esc. Anything after them is input
  // of its own (for example the second Esc of two pressed quickly).
  size_t length = 0;
};

// Decodes `input`, which starts with Esc (0x1B). With `complete` false a
// sequence that could still grow is reported as kIncomplete; with `complete`
// true the caller has waited long enough and nothing more is coming, so the
// best reading of what is there is given: a lone Esc is the Esc key and an
// unfinished control sequence is ignored. Esc and a letter or digit is
// Alt+that letter (lower case); Esc and any other character is an Alt chord
// the program does not use, and is ignored.
//
// Modifiers in a sequence (ESC[1;5D, ESC[15;2~) are dropped: Ctrl+Left moves
// left and Shift+F1 asks for help, since the program names no modified keys.
// Mouse reports (X10 ESC[M and SGR ESC[<) give presses of the left button;
// releases, other buttons, motion and the wheel are ignored.
EscapeMatch MatchEscapeSequence(std::u32string_view input, bool complete);

// The key for a character read from the terminal outside any sequence, or
// kKeyNone when it has no key: Enter for CR and LF, Backspace for DEL and BS,
// Ctrl+letter as its control code, other characters as their CP437 byte.
// Characters without a CP437 form, and the pictures CP437 draws for control
// codes (which would read as Ctrl keys), give kKeyNone.
int KeyFromChar(char32_t ch);
// The key a typed character gives: KeyFromChar's, or, for a character that
// has none and is no control character, its CharKey (keys.h).
int KeyForTypedChar(char32_t ch);

// Characters from the bytes a terminal sends where the locale cannot decode
// them (the C locale): terminals send UTF-8 today, so UTF-8 is read where
// the bytes form it. Any other byte of 0x80 and up (a stray continuation,
// an unfinished or overlong sequence, a byte UTF-8 never uses) is dropped
// alone, and the bytes after it are read afresh, so one bad byte never
// costs the rest of the input.
class Utf8Decoder {
 public:
  // Takes one byte; true with *ch set when it completes a character.
  bool Feed(unsigned char byte, char32_t* ch);

 private:
  char32_t partial_ = 0;
  int needed_ = 0;      // continuation bytes still to come
  char32_t least_ = 0;  // the smallest value the sequence may have
};

}  // namespace tk
