// Key decoding for the terminal back-end: escape sequences curses leaves to
// us, single characters, and curses' own key codes.
#include "toolkit/screen/curses_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "toolkit/screen/terminal_keys.h"

namespace tk {
namespace {

using Kind = EscapeMatch::Kind;

// `length` counts characters, not bytes, and includes the Esc: "\x1b[[A" is 4. The caller must use
// up that many before it reads on.
struct KeyCase {
  const char* what;
  std::u32string input;
  int key;
  size_t length;
};

// Whole sequences, as terminals send them; none needs the time-out to be read.
const std::vector<KeyCase>& KeySequences() {
  // Built on the first call and shared by three tests, so a new row is also tried with characters
  // after it and cut off at each prefix. A row must therefore decode without a time-out and
  // whatever follows it. "Alt+5" is split in two literals because a hex escape takes in all hex
  // digits after it: "\x1b5" would be a single character.
  static const std::vector<KeyCase> cases = {
      {"Linux console F1", U"\x1b[[A", kKeyF1, 4},
      {"Linux console F5", U"\x1b[[E", kKeyF5, 4},
      {"xterm F1", U"\x1bOP", kKeyF1, 3},
      {"xterm F4", U"\x1bOS", kKeyF4, 3},
      {"xterm Shift+F1 is F1", U"\x1b[1;2P", kKeyF1, 6},
      {"xterm Ctrl+F2 is F2", U"\x1b[1;5Q", kKeyF2, 6},
      {"modifier digit after SS3", U"\x1bO2R", kKeyF3, 4},
      {"vt100 F1", U"\x1b[11~", kKeyF1, 5},
      {"F5", U"\x1b[15~", kKeyF5, 5},
      {"Shift+F5 is F5", U"\x1b[15;2~", kKeyF5, 7},
      {"F6", U"\x1b[17~", kKeyF6, 5},
      {"F10", U"\x1b[21~", kKeyF10, 5},
      {"F11", U"\x1b[23~", kKeyF11, 5},
      {"F12", U"\x1b[24~", kKeyF12, 5},
      {"Up", U"\x1b[A", kKeyUp, 3},
      {"Down", U"\x1b[B", kKeyDown, 3},
      {"Right", U"\x1b[C", kKeyRight, 3},
      {"Left", U"\x1b[D", kKeyLeft, 3},
      {"Up in application mode", U"\x1bOA", kKeyUp, 3},
      {"Ctrl+Left is Left", U"\x1b[1;5D", kKeyLeft, 6},
      {"Home", U"\x1b[H", kKeyHome, 3},
      {"End", U"\x1b[F", kKeyEnd, 3},
      {"Home in application mode", U"\x1bOH", kKeyHome, 3},
      {"vt220 Home", U"\x1b[1~", kKeyHome, 4},
      {"rxvt Home", U"\x1b[7~", kKeyHome, 4},
      {"vt220 End", U"\x1b[4~", kKeyEnd, 4},
      {"rxvt End", U"\x1b[8~", kKeyEnd, 4},
      {"Insert", U"\x1b[2~", kKeyIns, 4},
      {"Delete", U"\x1b[3~", kKeyDel, 4},
      {"Ctrl+Delete is Delete", U"\x1b[3;5~", kKeyDel, 6},
      {"Page Up", U"\x1b[5~", kKeyPgUp, 4},
      {"Page Down", U"\x1b[6~", kKeyPgDn, 4},
      {"Shift+Tab", U"\x1b[Z", kKeyShiftTab, 3},
      {"Alt+x", U"\x1bx", AltKey('x'), 2},
      {"Alt+Shift+X is Alt+x", U"\x1bX", AltKey('x'), 2},
      {"Alt+5",
       U"\x1b"
       U"5",
       AltKey('5'), 2},
      {"keypad Enter", U"\x1bOM", kKeyEnter, 3},
      {"keypad 0", U"\x1bOp", '0', 3},
      {"keypad 9", U"\x1bOy", '9', 3},
      {"keypad +", U"\x1bOk", '+', 3},
      {"Esc twice: the first is Esc", U"\x1b\x1b", kKeyEsc, 1},
      {"start of a bracketed paste", U"\x1b[200~", kKeyPasteBegin, 6},
      {"end of a bracketed paste", U"\x1b[201~", kKeyPasteEnd, 6},
  };
  return cases;
}

TEST(EscapeSequenceTest, DecodesKeys) {
  for (const auto& c : KeySequences()) {
    SCOPED_TRACE(c.what);
    // The second argument says whether time has run out. With false, an answer of kIncomplete
    // would mean "wait for more", which these rows must not need.
    const EscapeMatch m = MatchEscapeSequence(c.input, false);
    // An ASSERT leaves the whole test, so the rows after a failing one are not tried; the EXPECTs
    // below let the loop go on.
    ASSERT_EQ(m.kind, Kind::kEvent);
    EXPECT_EQ(m.event.type, InputEvent::Type::kKey);
    EXPECT_EQ(m.event.key, c.key);
    EXPECT_EQ(m.length, c.length);
  }
}

TEST(EscapeSequenceTest, LeavesWhatFollowsASequence) {
  for (const auto& c : KeySequences()) {
    SCOPED_TRACE(c.what);
    // A letter could pass for a final character, an Esc starts another sequence, and a carriage
    // return is a control code: three ways a greedy matcher could go wrong.
    for (const char32_t next : {U'z', U'\x1b', U'\r'}) {
      // The length must stay that of the sequence alone: "\x1b[A" followed by 'z' gives 3, not 4,
      // which leaves the 'z' for the next call.
      const EscapeMatch m = MatchEscapeSequence(c.input + next, false);
      ASSERT_EQ(m.kind, Kind::kEvent);
      EXPECT_EQ(m.event.key, c.key);
      EXPECT_EQ(m.length, c.length);
    }
  }
}

// `kind` is the answer once time is up. `key` is compared for kEvent rows only; in the others
// kKeyNone just fills the field.
struct TimedOutCase {
  const char* what;
  std::u32string input;
  Kind kind;
  int key;
  size_t length;
};

// What the back-end gets when nothing more arrives in time.
TEST(EscapeSequenceTest, EndsShortInputWhenTimeRunsOut) {
  // These inputs are ambiguous until the wait ends: "\x1bO" may still grow into "\x1bOP" (F1), so
  // it becomes Alt+o only at the time-out. In each row the length is the whole input, so no
  // leftover such as "1;" is read as typing.
  const TimedOutCase cases[] = {
      {"lone Esc", U"\x1b", Kind::kEvent, kKeyEsc, 1},
      {"Alt+Shift+O", U"\x1bO", Kind::kEvent, AltKey('o'), 2},
      {"Alt+[", U"\x1b[", Kind::kIgnored, kKeyNone, 2},
      {"unfinished parameters", U"\x1b[1;", Kind::kIgnored, kKeyNone, 4},
      {"unfinished console F-key", U"\x1b[[", Kind::kIgnored, kKeyNone, 3},
      {"unfinished mouse report", U"\x1b[M !", Kind::kIgnored, kKeyNone, 5},
      {"unfinished SGR mouse report", U"\x1b[<0;1", Kind::kIgnored, kKeyNone, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The same input is matched twice, first as if more could come and then as final. Answering
    // early here would split a slowly sent sequence into an Esc and stray letters.
    EXPECT_EQ(MatchEscapeSequence(c.input, false).kind, Kind::kIncomplete);
    const EscapeMatch m = MatchEscapeSequence(c.input, true);
    ASSERT_EQ(m.kind, c.kind);
    if (c.kind == Kind::kEvent) {
      EXPECT_EQ(m.event.key, c.key);
    }
    EXPECT_EQ(m.length, c.length);
  }
}

// Sequences that mean nothing to the program are swallowed whole, so that
// none of their characters is taken for typing.
TEST(EscapeSequenceTest, DropsUnknownSequencesWhole) {
  // An ignored match still carries a length, which tells the caller how much to skip. The arrow
  // row shows how narrow a known form is: "\x1b[1;5D" is Left, but with 2 as its first number an
  // arrow is dropped.
  const struct {
    const char* what;
    std::u32string input;
    size_t length;
  } cases[] = {
      {"unknown tilde key", U"\x1b[99~", 5},
      {"F13 by number", U"\x1b[25~", 5},
      {"device attributes reply", U"\x1b[?1;2c", 7},
      {"focus in", U"\x1b[I", 3},
      {"arrow with a count", U"\x1b[2;5A", 6},
      {"Alt+punctuation", U"\x1b.", 2},
      {"Alt+Enter", U"\x1b\r", 2},
      {"Alt with a non-ASCII letter", U"\x1b\u00e9", 2},
      {"unknown SS3 letter", U"\x1bOz", 3},
      {"unknown console F-key", U"\x1b[[Z", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The added 'q' stands for the next thing typed. It must not be counted, so a match that runs
    // on past the final character fails the length check.
    const EscapeMatch m = MatchEscapeSequence(c.input + U"q", false);
    EXPECT_EQ(m.kind, Kind::kIgnored);
    EXPECT_EQ(m.length, c.length);
  }
}

// A control code cannot be part of a sequence: it ends the broken sequence
// and is read on its own (an Esc there starts the next one).
TEST(EscapeSequenceTest, StopsBeforeAStrayControlCode) {
  // The length stops just before the control code. In the first row 3 characters go (Esc, '[' and
  // '1'), and the "\x1b[A" that is left reads as Up on the next call.
  const struct {
    std::u32string input;
    size_t length;
  } cases[] = {
      {U"\x1b[1\x1b[A", 3},
      {U"\x1b[[\r", 3},
      {U"\x1bO\x1b", 2},  // Alt+Shift+O, then a new Esc
      {U"\x1b[<0;1\r", 6},
  };
  for (const auto& c : cases) {
    const EscapeMatch m = MatchEscapeSequence(c.input, false);
    // The kind is not pinned to kIgnored because the "\x1bO" row yields a key. What matters is
    // that the control code settles the match without a time-out.
    EXPECT_NE(m.kind, Kind::kIncomplete);
    EXPECT_EQ(m.length, c.length);
  }
}

// The input is 102 characters with no final one. Without a limit the matcher would go on asking
// for more; the bounds prove that it gives up part of the way, without fixing the exact limit.
TEST(EscapeSequenceTest, RunawaySequenceIsDroppedAtItsLimit) {
  std::u32string input = U"\x1b[";
  input.append(100, U'1');
  const EscapeMatch m = MatchEscapeSequence(input, false);
  EXPECT_EQ(m.kind, Kind::kIgnored);
  EXPECT_GT(m.length, 2u);
  EXPECT_LT(m.length, input.size());
}

// Whatever arrives, a timed-out read must end in something the back-end can
// use up: never "incomplete" again, never zero characters (which would loop).
TEST(EscapeSequenceTest, EveryPrefixEndsWhenComplete) {
  std::vector<std::u32string> inputs;
  for (const auto& c : KeySequences()) inputs.push_back(c.input);
  inputs.push_back(U"\x1b[<0;11;6M");
  inputs.push_back(U"\x1b[M +&");
  inputs.push_back(U"\x1b[?1;2c");
  for (const auto& input : inputs) {
    // Prefixes run from one character up to the full sequence; empty input is not tried, since a
    // length of at least 1 could not hold for it.
    for (size_t n = 1; n <= input.size(); ++n) {
      const std::u32string prefix = input.substr(0, n);
      const EscapeMatch m = MatchEscapeSequence(prefix, true);
      EXPECT_NE(m.kind, Kind::kIncomplete) << n;
      EXPECT_GE(m.length, 1u);
      // A length beyond the prefix would have the caller remove characters it does not hold.
      EXPECT_LE(m.length, prefix.size());
    }
  }
}

TEST(EscapeSequenceTest, MouseReportsGiveLeftPresses) {
  // An X10 report has one character each for button, column and row, the button sent with 32
  // added: '#' (35) is 3, a release; '"' is 2, the right button; '`' is 64, the wheel; '@' is 32,
  // a drag. '0' is 16, the Ctrl bit on a left press, which still counts. SGR sends decimal numbers
  // and marks a release by a final 'm' instead of 'M'.
  const struct {
    const char* what;
    std::u32string input;
    bool press;
    // Zero-based, while reports count from 1 and give the column first. X10 "+&" is 43 - 33 = col
    // 10 and 38 - 33 = row 5; SGR "11;6" is the same cell.
    int row;
    int col;
    size_t length;
  } cases[] = {
      {"X10 press at the corner", U"\x1b[M !!", true, 0, 0, 6},
      {"X10 press at row 5, col 10", U"\x1b[M +&", true, 5, 10, 6},
      {"X10 press with Ctrl", U"\x1b[M0+&", true, 5, 10, 6},
      {"X10 release", U"\x1b[M#+&", false, 0, 0, 6},
      {"X10 right button", U"\x1b[M\"+&", false, 0, 0, 6},
      {"X10 wheel", U"\x1b[M`+&", false, 0, 0, 6},
      {"X10 drag", U"\x1b[M@+&", false, 0, 0, 6},
      {"SGR press", U"\x1b[<0;11;6M", true, 5, 10, 10},
      {"SGR press far out", U"\x1b[<0;200;100M", true, 99, 199, 13},
      {"SGR release", U"\x1b[<0;11;6m", false, 0, 0, 10},
      {"SGR middle button", U"\x1b[<1;11;6M", false, 0, 0, 10},
      {"SGR drag", U"\x1b[<32;11;6M", false, 0, 0, 11},
      {"SGR wheel", U"\x1b[<64;11;6M", false, 0, 0, 11},
      {"SGR with two numbers", U"\x1b[<0;11M", false, 0, 0, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const EscapeMatch m = MatchEscapeSequence(c.input, false);
    // Checked before the press test because releases, drags and wheel turns must be swallowed
    // whole too. Rows without a press hold 0 for row and col, which are not compared.
    EXPECT_EQ(m.length, c.length);
    if (!c.press) {
      EXPECT_EQ(m.kind, Kind::kIgnored);
      continue;
    }
    ASSERT_EQ(m.kind, Kind::kEvent);
    EXPECT_EQ(m.event.type, InputEvent::Type::kMouseDown);
    EXPECT_EQ(m.event.row, c.row);
    EXPECT_EQ(m.event.col, c.col);
  }
}

TEST(KeyFromCharTest, MapsTypedCharacters) {
  // A character beyond ASCII becomes its CP437 byte. Codes below 0x20 and 0x7F already mean
  // control keys, so glyphs in those places give kKeyNone: the smiley is byte 0x01, the same
  // number as Ctrl+A. Sharp s and Greek beta share the one byte 0xE1.
  const struct {
    const char* what;
    char32_t ch;
    int key;
  } cases[] = {
      {"letter", U'a', 'a'},
      {"space", U' ', kKeySpace},
      {"tilde", U'~', '~'},
      {"carriage return", U'\r', kKeyEnter},
      {"line feed", U'\n', kKeyEnter},
      {"DEL", 0x7F, kKeyBackspace},
      {"Ctrl+H", 0x08, kKeyBackspace},
      {"Tab", U'\t', kKeyTab},
      {"Esc", 0x1B, kKeyEsc},
      {"Ctrl+C is a key", 0x03, 3},
      {"Ctrl+Z is a key", 0x1A, 26},
      {"NUL", 0, kKeyNone},
      {"e acute", U'\u00e9', 0x82},
      {"sharp s", U'\u00df', 0xE1},
      {"Greek beta typed for sharp s", U'\u03b2', 0xE1},
      {"box line", U'\u2502', 0xB3},
      {"euro sign has no CP437 form", U'\u20ac', kKeyNone},
      {"CJK has no CP437 form", U'\u4e2d', kKeyNone},
      {"smiley would read as Ctrl+A", U'\u263a', kKeyNone},
      {"house would read as DEL", U'\u2302', kKeyNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(KeyFromChar(c.ch), c.key);
  }
}

// Bytes a terminal sends in the C locale: each bad byte goes alone, and
// what follows it still arrives.
TEST(Utf8DecoderTest, DecodesUtf8AndDropsEachBadByteAlone) {
  // A byte that breaks a sequence may itself be good: in "\xE2\x82x" the two bytes before the 'x'
  // are lost but the 'x' arrives. Literals are split before letters such as 'b' because a hex
  // escape would take them in as digits.
  const struct {
    const char* what;
    std::string bytes;
    std::u32string chars;
  } cases[] = {
      {"ASCII", "ab z", U"ab z"},
      {"two-byte letter among ASCII", "ab\xC3\xA9 xyz", U"ab\u00e9 xyz"},
      {"three and four bytes", "\xE2\x82\xAC\xF0\x9F\x98\x80!", U"\u20ac\U0001F600!"},
      {"Latin-1 byte alone", "ab\xE9 xyz", U"ab xyz"},
      {"stray continuation",
       "a\xA9"
       "b",
       U"ab"},
      {"unfinished sequence then ASCII", "\xE2\x82x", U"x"},
      {"overlong form",
       "\xC0\xAF"
       "a\xE0\x80\xAF"
       "b",
       U"ab"},
      {"surrogate",
       "\xED\xA0\x80"
       "c",
       U"c"},
      {"beyond Unicode",
       "\xF5\x80"
       "d\xF4\x90\x80\x80"
       "e",
       U"de"},
      {"lead byte ends an unfinished one", "\xC3\xC3\xA9", U"\u00e9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new decoder for each row, since it keeps the bytes of an unfinished character between
    // calls and they would spill into the next row.
    Utf8Decoder decoder;
    std::u32string out;
    for (char b : c.bytes) {
      char32_t ch = 0;
      // Feed returns true when a byte completes a character: for "\xC3\xA9" the first call gives
      // false and the second true with U+00E9. The cast matters where char is signed, as 0xC3
      // would otherwise be negative.
      if (decoder.Feed(static_cast<unsigned char>(b), &ch)) out.push_back(ch);
    }
    EXPECT_TRUE(out == c.chars);
  }
}

// A round trip from byte to glyph and back, so two upper-half bytes can't share a glyph. The lower
// half is left out because its symbols clash with control keys. The counter is an int: a uint8_t
// would wrap at 0xFF and never end the loop.
TEST(KeyFromCharTest, EveryUpperHalfGlyphTypesItsByte) {
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const char32_t glyph = platform::Cp437ToUnicode(static_cast<uint8_t>(byte));
    EXPECT_EQ(KeyFromChar(glyph), byte) << std::hex << byte;
  }
}

TEST(CursesKeysTest, MapsCursesCodes) {
  // kKeyNone means the code gives no key here. KEY_F(13) comes right after KEY_F(12), so a range
  // test for function keys must stop at 12. Several codes meet in one key: Home comes from
  // KEY_HOME, KEY_A1 and KEY_FIND, and shifted arrows lose their Shift as they do in the escape
  // sequences.
  const struct {
    const char* what;
    int code;
    int key;
  } cases[] = {
      {"F1", KEY_F(1), kKeyF1},
      {"F7", KEY_F(7), kKeyF7},
      {"F12", KEY_F(12), kKeyF12},
      {"F13 is decoded from its sequence", KEY_F(13), kKeyNone},
      {"Up", KEY_UP, kKeyUp},
      {"Down", KEY_DOWN, kKeyDown},
      {"Left", KEY_LEFT, kKeyLeft},
      {"Right", KEY_RIGHT, kKeyRight},
      {"Shift+Left", KEY_SLEFT, kKeyLeft},
      {"Shift+Up", KEY_SR, kKeyUp},
      {"Page Up", KEY_PPAGE, kKeyPgUp},
      {"Page Down", KEY_NPAGE, kKeyPgDn},
      {"Home", KEY_HOME, kKeyHome},
      {"End", KEY_END, kKeyEnd},
      {"keypad top left", KEY_A1, kKeyHome},
      {"keypad top right", KEY_A3, kKeyPgUp},
      {"keypad bottom left", KEY_C1, kKeyEnd},
      {"keypad bottom right", KEY_C3, kKeyPgDn},
      {"keypad centre", KEY_B2, kKeyNone},
      {"vt220 Find", KEY_FIND, kKeyHome},
      {"vt220 Select", KEY_SELECT, kKeyEnd},
      {"Insert", KEY_IC, kKeyIns},
      {"Delete", KEY_DC, kKeyDel},
      {"Shift+Delete", KEY_SDC, kKeyDel},
      {"back tab", KEY_BTAB, kKeyShiftTab},
      {"keypad Enter", KEY_ENTER, kKeyEnter},
      {"Backspace", KEY_BACKSPACE, kKeyBackspace},
      {"mouse is handled apart", KEY_MOUSE, kKeyNone},
      {"resize is handled apart", KEY_RESIZE, kKeyNone},
      {"a code ncurses made up", KEY_MAX + 7, kKeyNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(KeyFromCursesCode(c.code), c.key);
  }
}

}  // namespace
}  // namespace tk
