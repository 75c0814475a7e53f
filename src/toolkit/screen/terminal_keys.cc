#include "toolkit/screen/terminal_keys.h"

#include <optional>
#include <vector>

#include "platform/cp437.h"
#include "platform/unicode_text.h"

namespace tk {

namespace {

constexpr char32_t kEscChar = 0x1B;
// A control sequence longer than this is noise (or an attack on the parser);
// it is dropped once it reaches this size.
constexpr size_t kMaxSequence = 32;

EscapeMatch Incomplete() { return EscapeMatch{}; }

EscapeMatch Ignored(size_t length) {
  EscapeMatch m;
  m.kind = EscapeMatch::Kind::kIgnored;
  m.length = length;
  return m;
}

EscapeMatch KeyMatch(int key, size_t length) {
  EscapeMatch m;
  m.kind = EscapeMatch::Kind::kEvent;
  m.event.type = InputEvent::Type::kKey;
  m.event.key = key;
  m.length = length;
  return m;
}

EscapeMatch PressMatch(int row, int col, size_t length) {
  EscapeMatch m;
  m.kind = EscapeMatch::Kind::kEvent;
  m.event.type = InputEvent::Type::kMouseDown;
  m.event.row = row;
  m.event.col = col;
  m.length = length;
  return m;
}

// Not enough input: wait for more, or give up on what is there.
EscapeMatch Short(size_t have, bool complete) { return complete ? Ignored(have) : Incomplete(); }

bool IsAsciiAlnum(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Characters that may sit inside a sequence. Anything else (a control code,
// a non-ASCII character) cannot belong to it and starts input of its own.
bool IsSequenceChar(char32_t c) { return c >= 0x20 && c <= 0x7E; }

// The last character of ESC[x, ESC[1;mx and ESC O x for the cursor block,
// Home/End and F1..F4.
int KeyForFinal(char32_t c) {
  switch (c) {
    case 'A': return kKeyUp;
    case 'B': return kKeyDown;
    case 'C': return kKeyRight;
    case 'D': return kKeyLeft;
    case 'H': return kKeyHome;
    case 'F': return kKeyEnd;
    case 'P': return kKeyF1;
    case 'Q': return kKeyF2;
    case 'R': return kKeyF3;
    case 'S': return kKeyF4;
    default: return kKeyNone;
  }
}

// The number of ESC[n~ (VT220 editing keypad and function keys).
int KeyForTilde(int n) {
  switch (n) {
    case 1:
    case 7: return kKeyHome;
    case 2: return kKeyIns;
    case 3: return kKeyDel;
    case 4:
    case 8: return kKeyEnd;
    case 5: return kKeyPgUp;
    case 6: return kKeyPgDn;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return kKeyF1 + (n - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return kKeyF6 + (n - 17);
    case 23: return kKeyF11;
    case 24: return kKeyF12;
    case 200: return kKeyPasteBegin;  // bracketed paste
    case 201: return kKeyPasteEnd;
    default: return kKeyNone;
  }
}

// The numeric keypad in application mode sends ESC O and a letter; the user
// meant the character printed on the key.
int KeyForKeypad(char32_t c) {
  if (c == 'M') return kKeyEnter;
  if (c == 'X') return '=';
  if (c >= 'j' && c <= 'y') return static_cast<int>("*+,-./0123456789"[c - 'j']);
  return kKeyNone;
}

// Splits "12;5" into numbers; an empty field counts as 0. Returns nothing
// when a character other than a digit or ';' is present.
std::optional<std::vector<int>> ParseParams(std::u32string_view text) {
  std::vector<int> params;
  if (text.empty()) return params;
  int value = 0;
  for (char32_t c : text) {
    if (c == ';') {
      params.push_back(value);
      value = 0;
    } else if (c >= '0' && c <= '9') {
      if (value < 100000) value = value * 10 + static_cast<int>(c - '0');
    } else {
      return std::nullopt;
    }
  }
  params.push_back(value);
  return params;
}

// ESC [ M b x y: three characters of 32 + value. Coordinates count from 1.
EscapeMatch MatchX10Mouse(std::u32string_view in, bool complete) {
  if (in.size() < 6) return Short(in.size(), complete);
  const long button = static_cast<long>(in[3]) - 32;
  const long col = static_cast<long>(in[4]) - 33;
  const long row = static_cast<long>(in[5]) - 33;
  // Bits 0-1 name the button (0 = left, 3 = release), 32 is motion, 64 the
  // wheel; 4, 8 and 16 are Shift, Meta and Ctrl, which a click may carry.
  const bool left_press = button >= 0 && (button & 3) == 0 && (button & (32 | 64)) == 0;
  if (!left_press || col < 0 || row < 0) return Ignored(6);
  return PressMatch(static_cast<int>(row), static_cast<int>(col), 6);
}

// ESC [ < b ; x ; y M (press) or m (release).
EscapeMatch MatchSgrMouse(std::u32string_view in, bool complete) {
  size_t i = 3;
  while (i < in.size() && i < kMaxSequence && ((in[i] >= '0' && in[i] <= '9') || in[i] == ';')) ++i;
  if (i >= kMaxSequence) return Ignored(i);
  if (i == in.size()) return Short(in.size(), complete);
  if (in[i] != 'M' && in[i] != 'm') return IsSequenceChar(in[i]) ? Ignored(i + 1) : Ignored(i);
  const size_t length = i + 1;
  auto params = ParseParams(in.substr(3, i - 3));
  if (!params || params->size() != 3 || in[i] != 'M') return Ignored(length);
  const int button = (*params)[0];
  const int col = (*params)[1] - 1;
  const int row = (*params)[2] - 1;
  if ((button & 3) != 0 || (button & (32 | 64)) != 0 || col < 0 || row < 0) return Ignored(length);
  return PressMatch(row, col, length);
}

// ESC [ params intermediates final, plus the Linux console's ESC [ [ letter.
EscapeMatch MatchCsi(std::u32string_view in, bool complete) {
  if (in.size() < 3) return Short(in.size(), complete);
  if (in[2] == '[') {
    if (in.size() < 4) return Short(in.size(), complete);
    if (!IsSequenceChar(in[3])) return Ignored(3);
    if (in[3] >= 'A' && in[3] <= 'E') return KeyMatch(kKeyF1 + static_cast<int>(in[3] - 'A'), 4);
    return Ignored(4);
  }
  if (in[2] == 'M') return MatchX10Mouse(in, complete);
  if (in[2] == '<') return MatchSgrMouse(in, complete);

  size_t i = 2;
  while (i < in.size() && i < kMaxSequence && in[i] >= 0x30 && in[i] <= 0x3F) ++i;
  const size_t params_end = i;
  while (i < in.size() && i < kMaxSequence && in[i] >= 0x20 && in[i] <= 0x2F) ++i;
  const size_t intermediates_end = i;
  if (i >= kMaxSequence) return Ignored(i);
  if (i == in.size()) return Short(in.size(), complete);
  if (in[i] < 0x40 || in[i] > 0x7E) return Ignored(i);
  const size_t length = i + 1;
  const char32_t final_char = in[i];

  auto params = ParseParams(in.substr(2, params_end - 2));
  if (!params || intermediates_end != params_end) return Ignored(length);
  if (final_char == '~') {
    if (params->empty()) return Ignored(length);
    const int key = KeyForTilde((*params)[0]);
    return key != kKeyNone ? KeyMatch(key, length) : Ignored(length);
  }
  if (final_char == 'Z' && params->empty()) return KeyMatch(kKeyShiftTab, length);
  // ESC[A, or ESC[1;5A with a modifier: the first number is always 1 then.
  const bool plain_or_modified = params->empty() || (params->size() == 2 && (*params)[0] == 1);
  const int key = KeyForFinal(final_char);
  if (key != kKeyNone && plain_or_modified) return KeyMatch(key, length);
  return Ignored(length);
}

// ESC O x; some terminals put a modifier digit before x (ESC O 5 A).
EscapeMatch MatchSs3(std::u32string_view in, bool complete) {
  size_t i = 2;
  while (i < in.size() && in[i] >= '0' && in[i] <= '9' && i < 4) ++i;
  if (i == in.size()) return Short(in.size(), complete);
  if (!IsSequenceChar(in[i])) {
    // Not an SS3 after all: Alt+Shift+O, then input of its own.
    return i == 2 ? KeyMatch(AltKey('o'), 2) : Ignored(i);
  }
  const size_t length = i + 1;
  const bool modified = i > 2;
  int key = KeyForFinal(in[i]);
  if (key == kKeyNone && !modified) key = KeyForKeypad(in[i]);
  return key != kKeyNone ? KeyMatch(key, length) : Ignored(length);
}

char ToLowerAscii(char32_t c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

}  // namespace

EscapeMatch MatchEscapeSequence(std::u32string_view in, bool complete) {
  if (in.empty() || in[0] != kEscChar) return Ignored(in.empty() ? 0 : 1);
  if (in.size() == 1) return complete ? KeyMatch(kKeyEsc, 1) : Incomplete();
  const char32_t second = in[1];
  // Esc pressed twice: the first is a key; the second starts anew.
  if (second == kEscChar) return KeyMatch(kKeyEsc, 1);
  if (second == '[') return MatchCsi(in, complete);
  if (second == 'O') {
    // Alt+Shift+O and the start of ESC O x look alike until time runs out.
    if (in.size() == 2) return complete ? KeyMatch(AltKey('o'), 2) : Incomplete();
    return MatchSs3(in, complete);
  }
  if (IsAsciiAlnum(second)) return KeyMatch(AltKey(ToLowerAscii(second)), 2);
  // Alt with any other key: the program has no use for it.
  return Ignored(2);
}

bool Utf8Decoder::Feed(unsigned char byte, char32_t* ch) {
  if (needed_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      partial_ = (partial_ << 6) | (byte & 0x3F);
      if (--needed_ > 0) return false;
      const bool valid =
          partial_ >= least_ && partial_ <= 0x10FFFF && !(partial_ >= 0xD800 && partial_ <= 0xDFFF);
      if (valid) *ch = partial_;
      return valid;
    }
    needed_ = 0;  // the unfinished sequence is dropped; this byte starts anew
  }
  if (byte < 0x80) {
    *ch = byte;
    return true;
  }
  if (byte >= 0xC2 && byte <= 0xDF) {
    needed_ = 1;
    partial_ = byte & 0x1F;
    least_ = 0x80;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    needed_ = 2;
    partial_ = byte & 0x0F;
    least_ = 0x800;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    needed_ = 3;
    partial_ = byte & 0x07;
    least_ = 0x10000;
  }
  return false;
}

int KeyFromChar(char32_t ch) {
  switch (ch) {
    case 0: return kKeyNone;
    case '\r':
    case '\n': return kKeyEnter;
    case 0x08:
    case 0x7F: return kKeyBackspace;
    default: break;
  }
  if (ch < 0x7F) return static_cast<int>(ch);
  const auto byte = platform::UnicodeToCp437(ch);
  if (!byte || *byte < 0x20 || *byte == 0x7F) return kKeyNone;
  return *byte;
}

int KeyForTypedChar(char32_t ch) {
  const int key = KeyFromChar(ch);
  if (key != kKeyNone || platform::IsControlChar(ch) || ch > 0x10FFFF) return key;
  return CharKey(ch);
}

}  // namespace tk
