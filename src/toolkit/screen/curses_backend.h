// The back-end for a real terminal, on ncursesw.
//
// The 80 x 25 screen model is drawn at the terminal's top-left corner; a
// smaller terminal shows a one-line notice instead, and input is swallowed
// until the terminal is big enough again. Input is read in raw mode, so
// Ctrl+C and Ctrl+Z are ordinary keys (control codes 3 and 26, which forms
// ignore) rather than signals.
//
// Bracketed paste is asked of the terminal, so that a pasted text arrives
// between kKeyPasteBegin and kKeyPasteEnd; terminals that do not know the
// request ignore it, and their pastes are plain keys.
//
// Only one may exist at a time: curses has one terminal. Install the
// program's termination signal handlers before Create, so that curses leaves
// those signals to them.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/status.h"
#include "toolkit/screen/backend.h"
#include "toolkit/screen/colour_map.h"
#include "toolkit/screen/screen.h"
#include "toolkit/screen/terminal_keys.h"

namespace tk {

class CursesBackend : public Backend {
 public:
  // Takes over the terminal on stdin and stdout into *backend. Fails, with a
  // one-line reason as the message and *backend untouched, when either is
  // not a terminal or TERM names no usable terminal type; the caller reports
  // it and exits with status 2.
  static platform::Status Create(std::unique_ptr<CursesBackend>* backend);
  ~CursesBackend() override;

  CursesBackend(const CursesBackend&) = delete;
  CursesBackend& operator=(const CursesBackend&) = delete;

  void Present(const Screen& screen) override;
  // Blocks for the next key, left-button press or resize. Returns kQuit
  // once platform::TerminationRequested() is set or the terminal has gone
  // away (hang-up, end of input), and always after Restore. While the
  // terminal is too small only Alt-X and Ctrl-C are read, as kQuit: the
  // user leaves in order from the notice. Clicks come in screen cells,
  // wherever the screen stands in the terminal; clicks beside it are
  // dropped.
  InputEvent ReadInput() override;
  std::optional<InputEvent> ReadInputUntil(uint32_t deadline_ticks) override;
  // Writes the OSC 52 sequence straight to the terminal after the screen.
  void SendClipboard(std::string_view utf8_text) override;
  void RepaintAll() override;
  uint32_t Ticks() override;
  void SetCursor(int row, int col, bool visible) override;
  // endwin with mouse reporting and bracketed paste off. Also run by the
  // destructor.
  void Restore() override;
  // The terminal's bell, or its flash where it has no bell.
  void Beep() override;
  // A terminal larger than 80 x 25 shows the screen in its middle, this
  // cell around it.
  void SetSurround(Cell cell) override;

 private:
  // What wget_wch gave: a character, or a curses key code.
  struct RawInput {
    bool is_code = false;
    char32_t value = 0;
  };

  CursesBackend();
  void Init();

  // ReadInput with an optional deadline on the tick clock.
  std::optional<InputEvent> ReadUntil(std::optional<uint32_t> deadline_ticks);
  bool TooSmall() const;
  // Puts the screen in the middle of the terminal's present size.
  void PlaceScreen();
  // Fills the terminal around the screen.
  void DrawSurround();
  // Takes the size from the terminal when curses has not (see ReadInput).
  void SyncSize();
  // Draws everything again after a resize, or the notice if too small.
  void Repaint();
  void ShowNotice();
  // A screen cell, drawn where the screen stands in the terminal.
  void DrawCell(int row, int col, Cell cell);
  // A screen cell with its wide-character partner in mind.
  void DrawScreenCell(const Screen& screen, int row, int col);
  // Whether the cell starts a wide character the terminal draws two wide.
  bool DrawsWide(const Screen& screen, int row, int col) const;
  // A cell at a terminal position.
  void DrawTerminalCell(int row, int col, Cell cell);
  void PlaceCursor();
  void Flush();

  // The next character or code, from what was read ahead or the terminal;
  // false on a timeout or error.
  bool NextRaw(int timeout_ms, RawInput* raw);
  // The same from single bytes, for locales that cannot decode them.
  bool NextRawByte(int timeout_ms, RawInput* raw);
  // After a failed read: whether the terminal has gone away.
  bool InputClosed();
  // Turns one raw input into an event; false when it gives none.
  bool Translate(const RawInput& raw, InputEvent* event);
  bool TranslateEscape(InputEvent* event);
  bool TranslateCode(int code, InputEvent* event);
  bool TranslateBoundSequence(int code, InputEvent* event);
  bool TranslateMouse(InputEvent* event);

  bool active_ = false;
  void* screen_ = nullptr;  // the curses SCREEN, kept opaque to spare users curses.h
  ColourMode colour_mode_ = ColourMode::kMonochrome;
  bool utf8_ = false;
  // The locale is plain ASCII (the C locale): curses' own decoding would
  // stall on the first byte of 0x80 and up, so bytes are read one by one
  // and decoded here.
  bool byte_input_ = false;
  Utf8Decoder decoder_;
  // Per CP437 byte: the character drawn, or 0 when the fallback is drawn.
  char32_t glyphs_[256] = {};

  Screen shown_;              // the last screen presented
  Screen drawn_;              // what the terminal shows of it, when shown_valid_
  bool shown_valid_ = false;  // false: drawn_ is stale (first draw, notice shown)

  // Where screen cell 0,0 stands in the terminal.
  int origin_row_ = 0;
  int origin_col_ = 0;
  Cell surround_{' ', 0x07};

  int cursor_row_ = 0;
  int cursor_col_ = 0;
  bool cursor_visible_ = false;

  std::deque<RawInput> read_ahead_;
  int failed_reads_ = 0;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace tk
