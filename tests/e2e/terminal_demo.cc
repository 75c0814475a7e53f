// A small program on the real terminal back-end, for the terminal test. It
// draws a framed box from the screen model and shows the name of every input
// it reads, with a running count, so that the test can see from outside what
// the back-end delivered, and the last typed character as UTF-8; w shows a
// row of wide characters. q ends it with status 0; the end of the session
// (SIGTERM, hang-up) ends it with status 3. With a file name argument it
// writes "running <pid>" into that file once the terminal is set up, and how
// it ended when it ends.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "platform/cp437.h"
#include "platform/signals.h"
#include "toolkit/screen/curses_backend.h"
#include "toolkit/screen/keys.h"
#include "toolkit/screen/screen.h"

namespace {

constexpr uint8_t kDesktop = 0x17;  // blue, so that the surround shows
constexpr uint8_t kBar = 0x70;
constexpr uint8_t kBox = 0x1F;
constexpr int kBoxTop = 3;
constexpr int kBoxLeft = 10;
constexpr int kBoxRows = 11;
constexpr int kBoxCols = 60;
constexpr int kLastRow = kBoxTop + 5;
constexpr int kLastCol = kBoxLeft + 3;
constexpr int kSessionEndedStatus = 3;

std::string Hex(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

std::string KeyName(int key) {
  if (key >= tk::kKeyF1 && key <= tk::kKeyF12) return "F" + std::to_string(key - tk::kKeyF1 + 1);
  if (tk::IsAltKey(key)) {
    char c = tk::AltLetter(key);
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return std::string("Alt-") + c;
  }
  switch (key) {
    case tk::kKeyUp: return "Up";
    case tk::kKeyDown: return "Down";
    case tk::kKeyLeft: return "Left";
    case tk::kKeyRight: return "Right";
    case tk::kKeyPgUp: return "PgUp";
    case tk::kKeyPgDn: return "PgDn";
    case tk::kKeyHome: return "Home";
    case tk::kKeyEnd: return "End";
    case tk::kKeyIns: return "Ins";
    case tk::kKeyDel: return "Del";
    case tk::kKeyShiftTab: return "Shift-Tab";
    case tk::kKeyEnter: return "Enter";
    case tk::kKeyEsc: return "Esc";
    case tk::kKeyTab: return "Tab";
    case tk::kKeyBackspace: return "Backspace";
    case tk::kKeySpace: return "Space";
    default: break;
  }
  if (key > 0 && key < 0x20) return std::string("Ctrl-") + static_cast<char>('A' + key - 1);
  // The byte itself: the screen shows it through the CP437 table.
  if (key >= 0x80 && key < 0x100)
    return std::string(1, static_cast<char>(key)) + " (" + Hex(key) + ")";
  if (tk::IsCharKey(key)) return std::string(1, static_cast<char>(key));
  if (tk::IsUnicodeCharKey(key)) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(tk::TypedChar(key)));
    return text;
  }
  return "key " + Hex(key);
}

std::string EventName(const tk::InputEvent& event) {
  switch (event.type) {
    case tk::InputEvent::Type::kKey: return KeyName(event.key);
    case tk::InputEvent::Type::kMouseDown:
      return "Click " + std::to_string(event.row) + "," + std::to_string(event.col);
    case tk::InputEvent::Type::kResize: return "Resize";
    case tk::InputEvent::Type::kQuit: return "Quit";
  }
  return "?";
}

void DrawBox(tk::Screen& screen) {
  const int bottom = kBoxTop + kBoxRows - 1;
  const int right = kBoxLeft + kBoxCols - 1;
  screen.Fill(kBoxTop, kBoxLeft, kBoxRows, kBoxCols, ' ', kBox);
  screen.Fill(kBoxTop, kBoxLeft + 1, 1, kBoxCols - 2, 0xCD, kBox);
  screen.Fill(bottom, kBoxLeft + 1, 1, kBoxCols - 2, 0xCD, kBox);
  screen.Fill(kBoxTop + 1, kBoxLeft, kBoxRows - 2, 1, 0xBA, kBox);
  screen.Fill(kBoxTop + 1, right, kBoxRows - 2, 1, 0xBA, kBox);
  screen.Set(kBoxTop, kBoxLeft, {0xC9, kBox});
  screen.Set(kBoxTop, right, {0xBB, kBox});
  screen.Set(bottom, kBoxLeft, {0xC8, kBox});
  screen.Set(bottom, right, {0xBC, kBox});
  const std::string title = " Keys ";
  screen.Put(kBoxTop, kBoxLeft + (kBoxCols - static_cast<int>(title.size())) / 2, title, kBox);
  screen.Put(kBoxTop + 2, kBoxLeft + 3, "Text: caf\x82", kBox);
}

// Two wide characters and a letter with a combining accent, then a bar
// whose column shows whether the terminal kept the row in step.
void DrawWideRow(tk::Screen& screen) {
  screen.Put(kBoxTop + 3, kBoxLeft + 3, "Wide:", kBox);
  screen.PutUtf8(kBoxTop + 3, kBoxLeft + 9, "\u4E2D\u6587 q\u0303|", kBox);
}

// `typed`: the UTF-8 of the last character key; `wide`: the wide row is on
// (the w key turns it on).
void Draw(tk::Screen& screen, const std::string& last, int count, const std::string& typed,
          bool wide) {
  screen.Fill(0, 0, tk::kScreenRows, tk::kScreenCols, ' ', kDesktop);
  screen.Fill(0, 0, 1, tk::kScreenCols, ' ', kBar);
  screen.Put(0, 1, "Terminal demo", kBar);
  DrawBox(screen);
  if (wide) DrawWideRow(screen);
  screen.Put(kLastRow, kLastCol, "Last: " + last + " (#" + std::to_string(count) + ")", kBox);
  screen.Put(kLastRow + 1, kLastCol, "Typed:", kBox);
  screen.PutUtf8(kLastRow + 1, kLastCol + 7, typed + "|", kBox);
  screen.Fill(tk::kScreenRows - 1, 0, 1, tk::kScreenCols, ' ', kBar);
  screen.Put(tk::kScreenRows - 1, 1, "q quits", kBar);
  // Up to the last cell, which terminals are awkward about.
  screen.Put(tk::kScreenRows - 1, tk::kScreenCols - 3, "END", kBar);
}

int Finish(const char* path, const std::string& how, int status) {
  if (path != nullptr) std::ofstream(path) << how << "\n";
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const char* exit_file = argc > 1 ? argv[1] : nullptr;
  platform::InstallTerminationHandlers();
  std::unique_ptr<tk::CursesBackend> backend;
  if (const platform::Status made = tk::CursesBackend::Create(&backend); !made.ok()) {
    std::fprintf(stderr, "terminal_demo: %s\n", made.message().c_str());
    return 2;
  }
  if (exit_file != nullptr) std::ofstream(exit_file) << "running " << getpid() << "\n";
  backend->SetSurround({' ', kDesktop});
  tk::Screen screen;
  std::string last = "none";
  std::string typed;
  bool wide = false;
  int count = 0;
  for (;;) {
    Draw(screen, last, count, typed, wide);
    const int cursor_col = kLastCol + 6 + static_cast<int>(last.size());
    backend->SetCursor(kLastRow, cursor_col, true);
    backend->Present(screen);
    const tk::InputEvent event = backend->ReadInput();
    if (event.type == tk::InputEvent::Type::kQuit) {
      backend->Restore();
      return Finish(exit_file, "session ended", kSessionEndedStatus);
    }
    if (event.type == tk::InputEvent::Type::kKey && event.key == 'q') {
      backend->Restore();
      return Finish(exit_file, "q", 0);
    }
    if (event.type == tk::InputEvent::Type::kKey && event.key == 'w') wide = true;
    last = EventName(event);
    typed.clear();
    if (event.type == tk::InputEvent::Type::kKey && tk::TypedChar(event.key) != 0)
      platform::AppendUtf8(tk::TypedChar(event.key), typed);
    ++count;
  }
}
