#include "toolkit/screen/curses_backend.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
// term.h defines a macro for every terminfo capability; it comes last.
#include <term.h>

#include "platform/cp437.h"
#include "platform/signals.h"
#include "toolkit/screen/curses_keys.h"
#include "toolkit/screen/glyph_fallback.h"
#include "toolkit/screen/osc52.h"
#include "toolkit/screen/terminal_keys.h"

namespace tk {

namespace {

// How long ReadInput blocks before looking at the termination flag again.
constexpr int kPollMs = 200;
// How long the rest of an escape sequence may take to arrive after its Esc.
constexpr int kEscDelayMs = 25;
constexpr int kTickMs = 55;
// Reads that fail at once although input is ready: the terminal is gone.
constexpr int kFailedReadsBeforeQuit = 3;

constexpr char kTooSmallNotice[] = "Linkvault needs an 80 x 25 terminal";
constexpr uint8_t kNoticeAttr = 0x07;
constexpr char32_t kEscChar = 0x1B;
constexpr char kBracketedPasteOn[] = "\x1b[?2004h";
constexpr char kBracketedPasteOff[] = "\x1b[?2004l";

// A request the terminal may ignore; nothing can be reported if it fails.
void WriteToTerminal(const char* sequence) {
  (void)std::fputs(sequence, stdout);
  (void)std::fflush(stdout);
}

SCREEN* AsScreen(void* screen) { return static_cast<SCREEN*>(screen); }

InputEvent QuitEvent() {
  InputEvent event;
  event.type = InputEvent::Type::kQuit;
  return event;
}

bool HasString(const char* capability) {
  const char* value = tigetstr(capability);
  return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

// Whether the locale's character set can encode a character; for terminals
// that are not UTF-8 (the glyph must be one the terminal can print).
bool LocaleCanEncode(char32_t ch) {
  char buffer[MB_LEN_MAX];
  std::mbstate_t state{};
  return std::wcrtomb(buffer, static_cast<wchar_t>(ch), &state) != static_cast<size_t>(-1);
}

// Alt-X, or Ctrl-C as the terminal reads it raw.
bool IsWayOutOfNotice(const InputEvent& event) {
  constexpr int kCtrlC = 0x03;
  if (event.type != InputEvent::Type::kKey) return false;
  return (IsAltKey(event.key) && HotLetterOfKey(event.key) == 'x') || event.key == kCtrlC;
}

attr_t CursesAttributes(const CellLook& look) {
  attr_t attrs = A_NORMAL;
  if (look.bold) attrs |= A_BOLD;
  if (look.reverse) attrs |= A_REVERSE;
  return attrs;
}

}  // namespace

platform::Status CursesBackend::Create(std::unique_ptr<CursesBackend>* backend) {
  auto fail = [](std::string message) {
    return platform::Status::Failure(platform::ErrorKind::kSystem, ENOTTY, std::move(message));
  };
  if (!isatty(STDIN_FILENO)) return fail("standard input is not a terminal");
  if (!isatty(STDOUT_FILENO)) return fail("standard output is not a terminal");
  const char* term_env = std::getenv("TERM");
  if (term_env == nullptr || *term_env == '\0') return fail("TERM is not set");
  const std::string term = term_env;

  // Curses needs the user's character set to read and write UTF-8. Numbers
  // stay in the C form so that no text the program writes changes with it.
  // A locale that cannot be set leaves the C one, which the glyph fallback
  // draws for: still usable, so neither failure stops the start.
  (void)std::setlocale(LC_ALL, "");
  (void)std::setlocale(LC_NUMERIC, "C");

  // newterm on a type without cursor addressing would "work" and then draw
  // nonsense; ask terminfo first, quietly (errret set: nothing is printed).
  int status = 0;
  if (setupterm(term.c_str(), STDOUT_FILENO, &status) != OK) {
    if (status == -1) return fail("the terminfo database cannot be found");
    return fail("unknown terminal type \"" + term + "\" (TERM)");
  }
  const bool can_address = HasString("cup");
  del_curterm(cur_term);
  if (!can_address) return fail("terminal type \"" + term + "\" cannot position the cursor");

  SCREEN* screen = newterm(term.c_str(), stdout, stdin);
  if (screen == nullptr) return fail("cannot start terminal type \"" + term + "\"");
  std::unique_ptr<CursesBackend> made(new CursesBackend());
  made->screen_ = screen;
  made->Init();
  *backend = std::move(made);
  return {};
}

CursesBackend::CursesBackend() : start_(std::chrono::steady_clock::now()) {}

CursesBackend::~CursesBackend() {
  Restore();
  if (screen_ != nullptr) delscreen(AsScreen(screen_));
}

void CursesBackend::Init() {
  active_ = true;
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  set_escdelay(kEscDelayMs);
  curs_set(0);

  int colours = 0;
  int pairs = 0;
  const bool has_colours = has_colors() && start_color() == OK;
  if (has_colours) {
    colours = COLORS;
    pairs = COLOR_PAIRS;
  }
  colour_mode_ = ChooseColourMode(has_colours, colours, pairs);
  if (colour_mode_ != ColourMode::kMonochrome) {
    const PairColours zero = ColoursOfPair(0, colour_mode_);
    assume_default_colors(zero.fg, zero.bg);
    for (int pair = 1; pair < PairCount(colour_mode_); ++pair) {
      const PairColours c = ColoursOfPair(pair, colour_mode_);
      init_pair(static_cast<short>(pair), static_cast<short>(c.fg), static_cast<short>(c.bg));
    }
  }

  // Presses only, reported at once: the toolkit times double clicks itself.
  mouseinterval(0);
  mousemask(BUTTON1_PRESSED, nullptr);

  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  byte_input_ = codeset == nullptr || std::strcmp(codeset, "ANSI_X3.4-1968") == 0;
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<uint8_t>(byte);
    const char32_t glyph = platform::Cp437ToUnicode(b);
    char32_t shown = 0;
    if (utf8_) {
      // A glyph the locale thinks is wide (or unprintable) would shift the
      // rest of the row; draw its fallback instead.
      if (wcwidth(static_cast<wchar_t>(glyph)) == 1) shown = glyph;
    } else if (FallbackForCp437(b).acs == 0 && glyph >= 0x20 && glyph != 0x7F &&
               LocaleCanEncode(glyph)) {
      shown = glyph;
    }
    glyphs_[byte] = shown;
  }

  werase(stdscr);
  PlaceScreen();
  if (TooSmall()) ShowNotice();
  Flush();
  WriteToTerminal(kBracketedPasteOn);
}

bool CursesBackend::TooSmall() const { return LINES < kScreenRows || COLS < kScreenCols; }

void CursesBackend::PlaceScreen() {
  origin_row_ = std::max((LINES - kScreenRows) / 2, 0);
  origin_col_ = std::max((COLS - kScreenCols) / 2, 0);
}

void CursesBackend::SetSurround(Cell cell) {
  if (cell == surround_) return;
  surround_ = cell;
  shown_valid_ = false;  // the next Present draws it
}

void CursesBackend::DrawSurround() {
  const int bottom = origin_row_ + kScreenRows;
  const int right = origin_col_ + kScreenCols;
  for (int row = 0; row < LINES; ++row) {
    const bool beside = row >= origin_row_ && row < bottom;
    for (int col = 0; col < COLS; ++col) {
      if (beside && col == origin_col_) col = right;
      if (col >= COLS) break;
      DrawTerminalCell(row, col, surround_);
    }
  }
}

void CursesBackend::DrawCell(int row, int col, Cell cell) {
  DrawTerminalCell(origin_row_ + row, origin_col_ + col, cell);
}

bool CursesBackend::DrawsWide(const Screen& screen, int row, int col) const {
  const Cell cell = screen.At(row, col);
  return cell.part == CellPart::kWideLeft && col + 1 < kScreenCols &&
         screen.At(row, col + 1).part == CellPart::kWideRight && utf8_ &&
         wcwidth(static_cast<wchar_t>(CellChar(cell))) == 2;
}

void CursesBackend::DrawScreenCell(const Screen& screen, int row, int col) {
  const Cell cell = screen.At(row, col);
  if (cell.part == CellPart::kWideRight) {
    // Drawn with its character; on its own it is a blank.
    if (col > 0 && DrawsWide(screen, row, col - 1)) return;
    DrawCell(row, col, Cell{' ', cell.attr});
    return;
  }
  if (cell.part == CellPart::kWideLeft && !DrawsWide(screen, row, col)) {
    Cell narrow = cell;
    narrow.part = CellPart::kWhole;
    // Half a pair, or a character the terminal would not draw two cells
    // wide: one cell the row can rely on.
    if (col + 1 >= kScreenCols || screen.At(row, col + 1).part != CellPart::kWideRight)
      narrow = Cell{' ', cell.attr};
    DrawCell(row, col, narrow);
    return;
  }
  DrawCell(row, col, cell);
}

void CursesBackend::DrawTerminalCell(int row, int col, Cell cell) {
  const CellLook look = LookForAttribute(cell.attr, colour_mode_);
  const attr_t attrs = CursesAttributes(look);
  char32_t glyph = cell.uni != 0 ? cell.uni : glyphs_[cell.ch];
  if (cell.uni != 0) {
    // The cell promises the terminal a width; a character the locale cannot
    // show, or whose width the terminal sees otherwise, is a '?'.
    const int cells = cell.part == CellPart::kWideLeft ? 2 : 1;
    const bool shows =
        utf8_ ? wcwidth(static_cast<wchar_t>(glyph)) == cells
              : cells == 1 && LocaleCanEncode(glyph) && wcwidth(static_cast<wchar_t>(glyph)) == 1;
    if (!shows) glyph = '?';
  }
  if (glyph != 0) {
    wchar_t text[kCellMarks + 2] = {static_cast<wchar_t>(glyph)};
    size_t n = 1;
    for (char32_t mark : cell.marks) {
      // A mark the terminal would not put on the character would move the
      // rest of the row: left out.
      if (mark != 0 && glyph != '?' && wcwidth(static_cast<wchar_t>(mark)) == 0 &&
          (utf8_ || LocaleCanEncode(mark)))
        text[n++] = static_cast<wchar_t>(mark);
    }
    text[n] = L'\0';
    cchar_t wide;
    setcchar(&wide, text, attrs, static_cast<short>(look.pair), nullptr);
    mvwadd_wch(stdscr, row, col, &wide);
    return;
  }
  const GlyphFallback fallback = FallbackForCp437(cell.ch);
  chtype ch = fallback.acs != 0 ? NCURSES_ACS(fallback.acs) : 0;
  if (ch == 0) ch = static_cast<unsigned char>(fallback.ascii);
  mvwaddch(stdscr, row, col, ch | attrs | static_cast<chtype>(COLOR_PAIR(look.pair)));
}

void CursesBackend::Present(const Screen& screen) {
  if (!active_) return;
  const bool redraw_all = !shown_valid_;
  shown_ = screen;
  if (TooSmall()) return;  // keeps the notice; Repaint draws this later
  if (redraw_all) DrawSurround();
  for (int row = 0; row < kScreenRows; ++row) {
    // A change to either half of a wide character redraws both halves.
    std::array<bool, kScreenCols> dirty{};
    for (int col = 0; col < kScreenCols; ++col) {
      const Cell cell = screen.At(row, col);
      const Cell old = drawn_.At(row, col);
      if (!redraw_all && cell == old) continue;
      dirty[col] = true;
      const bool left = cell.part == CellPart::kWideLeft || old.part == CellPart::kWideLeft;
      const bool right = cell.part == CellPart::kWideRight || old.part == CellPart::kWideRight;
      if (left && col + 1 < kScreenCols) dirty[col + 1] = true;
      if (right && col > 0) dirty[col - 1] = true;
    }
    for (int col = 0; col < kScreenCols; ++col)
      if (dirty[col]) DrawScreenCell(screen, row, col);
  }
  drawn_ = screen;
  shown_valid_ = true;
  Flush();
}

void CursesBackend::ShowNotice() {
  werase(stdscr);
  const CellLook look = LookForAttribute(kNoticeAttr, colour_mode_);
  wattr_set(stdscr, CursesAttributes(look), static_cast<short>(look.pair), nullptr);
  mvwaddnstr(stdscr, 0, 0, kTooSmallNotice, COLS);
  wattr_set(stdscr, A_NORMAL, 0, nullptr);
}

void CursesBackend::Repaint() {
  // After a resize the terminal's contents are unknown: every line is sent
  // again over what is there, with no clear in between.
  werase(stdscr);
  PlaceScreen();
  if (TooSmall()) {
    ShowNotice();
    shown_valid_ = false;
  } else {
    DrawSurround();
    for (int row = 0; row < kScreenRows; ++row)
      for (int col = 0; col < kScreenCols; ++col) DrawScreenCell(shown_, row, col);
    drawn_ = shown_;
    shown_valid_ = true;
  }
  redrawwin(stdscr);
  Flush();
}

void CursesBackend::PlaceCursor() {
  const bool show = cursor_visible_ && !TooSmall() && cursor_row_ >= 0 &&
                    cursor_row_ < kScreenRows && cursor_col_ >= 0 && cursor_col_ < kScreenCols;
  if (show) {
    wmove(stdscr, origin_row_ + cursor_row_, origin_col_ + cursor_col_);
    curs_set(1);
  } else {
    curs_set(0);
  }
}

void CursesBackend::Flush() {
  PlaceCursor();
  wrefresh(stdscr);
}

void CursesBackend::SetCursor(int row, int col, bool visible) {
  if (row == cursor_row_ && col == cursor_col_ && visible == cursor_visible_) return;
  cursor_row_ = row;
  cursor_col_ = col;
  cursor_visible_ = visible;
  if (active_) Flush();
}

void CursesBackend::SendClipboard(std::string_view utf8_text) {
  if (!active_) return;
  // After curses' own output, so that the sequence is not cut into a
  // screen update.
  wrefresh(stdscr);
  if (std::fflush(stdout) != 0) return;  // the terminal has gone
  const std::string sequence = Osc52Sequence(utf8_text);
  size_t sent = 0;
  while (sent < sequence.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, sequence.data() + sent, sequence.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal has gone; nothing to tell anyone
    sent += static_cast<size_t>(n);
  }
}

void CursesBackend::RepaintAll() {
  if (active_) Repaint();
}

uint32_t CursesBackend::Ticks() {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start_);
  return static_cast<uint32_t>(elapsed.count() / kTickMs);
}

void CursesBackend::Restore() {
  if (!active_) return;
  active_ = false;
  mousemask(0, nullptr);
  curs_set(1);
  endwin();
  WriteToTerminal(kBracketedPasteOff);
}

void CursesBackend::Beep() {
  if (active_) beep();
}

bool CursesBackend::NextRaw(int timeout_ms, RawInput* raw) {
  if (!read_ahead_.empty()) {
    *raw = read_ahead_.front();
    read_ahead_.pop_front();
    return true;
  }
  if (byte_input_) return NextRawByte(timeout_ms, raw);
  wtimeout(stdscr, timeout_ms);
  wint_t ch = 0;
  const int result = wget_wch(stdscr, &ch);
  if (result == ERR) return false;
  raw->is_code = result == KEY_CODE_YES;
  raw->value = static_cast<char32_t>(ch);
  return true;
}

bool CursesBackend::NextRawByte(int timeout_ms, RawInput* raw) {
  wtimeout(stdscr, timeout_ms);
  for (;;) {
    const int code = wgetch(stdscr);
    if (code == ERR) return false;
    if (code >= KEY_MIN) {
      raw->is_code = true;
      raw->value = static_cast<char32_t>(code);
      return true;
    }
    char32_t ch = 0;
    if (decoder_.Feed(static_cast<unsigned char>(code), &ch)) {
      raw->is_code = false;
      raw->value = ch;
      return true;
    }
    // A byte inside a character, or one dropped: the rest follows at once.
  }
}

bool CursesBackend::InputClosed() {
  pollfd input = {STDIN_FILENO, POLLIN, 0};
  const int ready = poll(&input, 1, 0);
  if (ready < 0) return errno != EINTR && errno != EAGAIN;
  if ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return true;
  if ((input.revents & POLLIN) == 0) {
    failed_reads_ = 0;  // an ordinary timeout
    return false;
  }
  // Readable, yet curses read nothing: end of file.
  return ++failed_reads_ >= kFailedReadsBeforeQuit;
}

void CursesBackend::SyncSize() {
  winsize size = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row != LINES || size.ws_col != COLS)) {
    resize_term(size.ws_row, size.ws_col);
  }
}

InputEvent CursesBackend::ReadInput() { return *ReadUntil(std::nullopt); }

std::optional<InputEvent> CursesBackend::ReadInputUntil(uint32_t deadline_ticks) {
  return ReadUntil(deadline_ticks);
}

std::optional<InputEvent> CursesBackend::ReadUntil(std::optional<uint32_t> deadline_ticks) {
  while (active_) {
    if (platform::TerminationRequested()) return QuitEvent();
    int wait_ms = kPollMs;
    if (deadline_ticks) {
      const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now() - start_);
      const long long left = static_cast<long long>(*deadline_ticks) * kTickMs - elapsed.count();
      if (left <= 0) return std::nullopt;
      wait_ms = static_cast<int>(std::min<long long>(left, kPollMs));
    }
    if (platform::TakeResizeFlag()) {
      // The program installed its own SIGWINCH handler, so curses sends no
      // KEY_RESIZE; take the new size from the terminal directly.
      read_ahead_.push_back({true, static_cast<char32_t>(KEY_RESIZE)});
    }
    RawInput raw;
    if (!NextRaw(wait_ms, &raw)) {
      if (InputClosed()) return QuitEvent();
      continue;
    }
    failed_reads_ = 0;
    InputEvent event;
    if (!Translate(raw, &event)) continue;
    if (event.type == InputEvent::Type::kResize) return event;
    if (TooSmall()) {
      // Nothing can be seen to act on, but the way out must still work.
      if (IsWayOutOfNotice(event)) return QuitEvent();
      continue;
    }
    if (event.type == InputEvent::Type::kMouseDown) {
      // Curses and the escape-sequence reader both give terminal cells.
      event.row -= origin_row_;
      event.col -= origin_col_;
    }
    if (event.type == InputEvent::Type::kMouseDown &&
        (event.row < 0 || event.row >= kScreenRows || event.col < 0 || event.col >= kScreenCols)) {
      continue;
    }
    return event;
  }
  return QuitEvent();
}

bool CursesBackend::Translate(const RawInput& raw, InputEvent* event) {
  if (raw.is_code) return TranslateCode(static_cast<int>(raw.value), event);
  if (raw.value == kEscChar) return TranslateEscape(event);
  const int key = KeyForTypedChar(raw.value);
  if (key == kKeyNone) return false;
  event->type = InputEvent::Type::kKey;
  event->key = key;
  event->ch = raw.value;
  return true;
}

bool CursesBackend::TranslateEscape(InputEvent* event) {
  std::u32string sequence(1, kEscChar);
  EscapeMatch match = MatchEscapeSequence(sequence, false);
  while (match.kind == EscapeMatch::Kind::kIncomplete) {
    RawInput next;
    const bool got = NextRaw(kEscDelayMs, &next);
    if (got && !next.is_code) {
      sequence.push_back(next.value);
      match = MatchEscapeSequence(sequence, false);
      continue;
    }
    // A key curses decoded ends the sequence and comes after it.
    if (got) read_ahead_.push_front(next);
    match = MatchEscapeSequence(sequence, true);
  }
  // What follows the match is input of its own, read next in its order.
  for (size_t i = sequence.size(); i > match.length; --i)
    read_ahead_.push_front({false, sequence[i - 1]});
  if (match.kind != EscapeMatch::Kind::kEvent) return false;
  *event = match.event;
  return true;
}

bool CursesBackend::TranslateCode(int code, InputEvent* event) {
  if (code == KEY_RESIZE) {
    SyncSize();
    Repaint();
    if (TooSmall()) return false;
    event->type = InputEvent::Type::kResize;
    return true;
  }
  if (code == KEY_MOUSE) return TranslateMouse(event);
  const int key = KeyFromCursesCode(code);
  if (key != kKeyNone) {
    event->type = InputEvent::Type::kKey;
    event->key = key;
    return true;
  }
  return TranslateBoundSequence(code, event);
}

bool CursesBackend::TranslateBoundSequence(int code, InputEvent* event) {
  char* bound = keybound(code, 0);
  if (bound == nullptr) return false;
  std::u32string sequence;
  for (const char* p = bound; *p != '\0'; ++p) sequence.push_back(static_cast<unsigned char>(*p));
  std::free(bound);
  const EscapeMatch match = MatchEscapeSequence(sequence, true);
  if (match.kind != EscapeMatch::Kind::kEvent || match.length != sequence.size() ||
      match.event.type != InputEvent::Type::kKey) {
    return false;
  }
  *event = match.event;
  return true;
}

bool CursesBackend::TranslateMouse(InputEvent* event) {
  MEVENT mouse = {};
  if (getmouse(&mouse) != OK) return false;
  if ((mouse.bstate & BUTTON1_PRESSED) == 0) return false;
  event->type = InputEvent::Type::kMouseDown;
  event->row = mouse.y;
  event->col = mouse.x;
  return true;
}

}  // namespace tk
