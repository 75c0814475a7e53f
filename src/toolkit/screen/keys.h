// What a terminal back-end delivers: keys and mouse presses. A key is either a
// CP437 byte (1..255: letters, Enter 13, Esc 27, Tab 9, Backspace 8, control
// characters), one of the named keys below, or a typed character that has no
// CP437 byte of its own (CharKey: a code point CP437 lacks, or one of the
// pictures CP437 draws for control codes). The DOS fields take only the
// first kind; the UTF-8 fields take both. A key typed as a character also
// carries that character (ch): a Greek mu arrives as the key of CP437's
// micro sign, which looks like it, with the mu itself in ch.
#pragma once

#include <cstdint>

namespace tk {

enum Key : int {
  kKeyNone = 0,
  kKeyBackspace = 8,
  kKeyTab = 9,
  kKeyEnter = 13,
  kKeyEsc = 27,
  kKeySpace = 32,
  kKeyF1 = 0x101,  // F1..F12 are consecutive
  kKeyF2,
  kKeyF3,
  kKeyF4,
  kKeyF5,
  kKeyF6,
  kKeyF7,
  kKeyF8,
  kKeyF9,
  kKeyF10,
  kKeyF11,
  kKeyF12,
  kKeyUp = 0x120,
  kKeyDown,
  kKeyLeft,
  kKeyRight,
  kKeyPgUp,
  kKeyPgDn,
  kKeyHome,
  kKeyEnd,
  kKeyIns,
  kKeyDel,
  kKeyShiftTab,
  // The start and end of text the terminal pasted (bracketed paste); the
  // pasted characters arrive as keys between them.
  kKeyPasteBegin,
  kKeyPasteEnd,
  // Alt+letter: kKeyAltBase + the lower-case ASCII letter or digit.
  kKeyAltBase = 0x200,
};

// A typed character without a CP437 key: kKeyCharBase + its code point.
inline constexpr int kKeyCharBase = 0x1000000;
constexpr int CharKey(char32_t ch) { return kKeyCharBase + static_cast<int>(ch); }
constexpr bool IsUnicodeCharKey(int key) {
  return key >= kKeyCharBase && key <= kKeyCharBase + 0x10FFFF;
}

// The character a key types: a CP437 byte 32..255 as its picture, a
// CharKey as its character; 0 for every other key.
char32_t TypedChar(int key);

constexpr int AltKey(char c) { return kKeyAltBase + c; }
constexpr bool IsAltKey(int key) { return key > kKeyAltBase && key < kKeyAltBase + 128; }
constexpr char AltLetter(int key) { return static_cast<char>(key - kKeyAltBase); }
constexpr bool IsCharKey(int key) { return key > 0 && key < 256; }

// The hot letter a key stands for: an ASCII letter (lower-cased) or digit,
// typed alone or with Alt; 0 for every other key.
constexpr char HotLetterOfKey(int key) {
  if (IsAltKey(key)) key -= kKeyAltBase;
  if (key >= 'A' && key <= 'Z') return static_cast<char>(key - 'A' + 'a');
  if ((key >= 'a' && key <= 'z') || (key >= '0' && key <= '9')) return static_cast<char>(key);
  return 0;
}

struct InputEvent {
  enum class Type {
    kKey,        // key holds the key
    kMouseDown,  // a press of the left button at row, col (0-based screen cells)
    kResize,     // the terminal changed size: redraw everything
    kQuit,       // the session is ending (terminal closed, SIGTERM): shut down
  };
  Type type = Type::kKey;
  int key = kKeyNone;
  int row = 0;
  int col = 0;
  // kMouseDown: 2 when the press completes a double click, else 1. The
  // toolkit counts them (kDoubleClickTicks); back-ends leave it 0.
  int clicks = 0;
  // kKey: the character the terminal sent for it, 0 for a named key.
  char32_t ch = 0;
};

}  // namespace tk
