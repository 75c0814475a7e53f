#include "toolkit/dialogs/print_dialog.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/byte_field.h"
#include "toolkit/controls/form.h"
#include "toolkit/resource/resource.h"
#include "toolkit/scoped_window.h"
#include "toolkit/screen/events.h"

namespace tk {

namespace {

constexpr size_t kNameBytes = sizeof(PrintSettings::file_name);
constexpr size_t kCopiesBytes = 3;

// The form's own buffer: the record's values in the form the controls edit.
// A choice holds 1, 2, ... for its options, so the append flag becomes 1
// (replace) or 2 (append), and copies are digits.
constexpr int kPortAt = 0;
constexpr int kNameAt = 1;
constexpr int kAppendAt = kNameAt + static_cast<int>(kNameBytes);
constexpr int kCopiesAt = kAppendAt + 1;
constexpr size_t kBufferBytes = kCopiesAt + kCopiesBytes;
using Buffer = std::array<uint8_t, kBufferBytes>;

constexpr int kCopiesId = 4;
constexpr int kMostCopies = 255;

constexpr uint8_t kReplaceOption = 1;
constexpr uint8_t kAppendOption = 2;

ControlSpec StaticSpec(int row, int col, const char* caption) {
  ControlSpec c;
  c.kind = ControlKind::kStaticText;
  c.row = row;
  c.col = col;
  c.caption = caption;
  return c;
}

ControlSpec ChoiceSpec(int id, int row, int col, int offset, std::vector<std::string> options) {
  ControlSpec c;
  c.kind = ControlKind::kChoice;
  c.id = id;
  c.row = row;
  c.col = col;
  c.offset = offset;
  c.options = std::move(options);
  return c;
}

ControlSpec FieldSpec(int id, int row, int col, int offset, int length) {
  ControlSpec c;
  c.kind = ControlKind::kTextField;
  c.id = id;
  c.row = row;
  c.col = col;
  c.offset = offset;
  c.length = length;
  return c;
}

ControlSpec ButtonSpec(int id, int row, int col, const char* caption, EventCode command) {
  ControlSpec c;
  c.kind = ControlKind::kButton;
  c.id = id;
  c.row = row;
  c.col = col;
  c.width = 10;
  c.caption = caption;
  c.command = command;
  return c;
}

ControlSpec DigitsSpec(ControlSpec c) {
  c.digits_only = true;
  return c;
}

FormSpec DialogSpec() {
  FormSpec spec;
  spec.name = "printdialog";
  spec.rows = 14;
  spec.cols = 66;
  spec.title = "Print";
  spec.title_attr = 0x1F;
  spec.data_size = static_cast<int>(kBufferBytes);
  spec.controls = {
      StaticSpec(1, 2, "Print on:"),
      ChoiceSpec(1, 2, 4, kPortAt, {"LPT~1~", "LPT~2~", "LPT~3~"}),
      StaticSpec(1, 24, "An existing file:"),
      ChoiceSpec(2, 2, 26, kAppendAt, {"~R~eplace file", "~A~ppend to file"}),
      StaticSpec(6, 2, "Output file (leave it empty to print on the port):"),
      FieldSpec(3, 7, 2, kNameAt, static_cast<int>(kNameBytes)),
      StaticSpec(9, 2, "Copies:"),
      DigitsSpec(FieldSpec(kCopiesId, 9, 10, kCopiesAt, static_cast<int>(kCopiesBytes))),
      ButtonSpec(5, 11, 16, "~O~K", kEvAccept),
      ButtonSpec(6, 11, 36, "~C~ancel", kEvCancel),
  };
  return spec;
}

void WriteCopies(Buffer& b, int copies) {
  std::fill(b.begin() + kCopiesAt, b.end(), uint8_t{' '});
  const std::string digits = std::to_string(copies);
  std::copy(digits.begin(), digits.end(), b.begin() + kCopiesAt);
}

Buffer FromRecord(const PrintSettings& s) {
  Buffer b = platform::BlankBytes<kBufferBytes>();
  b[kPortAt] = s.port >= 1 && s.port <= 3 ? s.port : 1;
  for (size_t i = 0; i < kNameBytes; ++i) {
    const auto ch = static_cast<uint8_t>(s.file_name[i]);
    b[kNameAt + i] = ch == 0 ? uint8_t{' '} : ch;
  }
  b[kAppendAt] = s.append == 1 ? kAppendOption : kReplaceOption;
  WriteCopies(b, s.copies);
  return b;
}

// The digits of the copies field (which takes nothing else), or nothing
// when it holds none. Blanks come only from the record's own value.
std::optional<int> ReadCopies(const Buffer& b) {
  size_t i = kCopiesAt;
  while (i < kBufferBytes && b[i] == ' ') ++i;
  if (i == kBufferBytes || b[i] < '0' || b[i] > '9') return std::nullopt;
  int value = 0;
  for (; i < kBufferBytes && b[i] >= '0' && b[i] <= '9'; ++i) value = value * 10 + (b[i] - '0');
  return value;
}

// OK is taken only on a number the record can hold: no number, or one too
// large, is said on the status row and the dialog stays, showing the
// nearest number it can take, so that nothing is printed on a guess.
bool CopiesAcceptable(Toolkit& toolkit, Form& form, Buffer& b) {
  const std::optional<int> copies = ReadCopies(b);
  if (copies && *copies <= kMostCopies) return true;
  toolkit.Beep();
  if (copies) {
    WriteCopies(b, kMostCopies);
    toolkit.ShowNote("Copies cut to 255, the most there can be");
  } else {
    toolkit.ShowNote("Copies: type a number from 0 to 255");
  }
  form.Redraw();
  form.Focus(kCopiesId);
  return false;
}

void ToRecord(const Buffer& b, PrintSettings& s) {
  s.port = b[kPortAt];
  for (size_t i = 0; i < kNameBytes; ++i) s.file_name[i] = static_cast<char>(b[kNameAt + i]);
  s.append = b[kAppendAt] == kAppendOption ? 1 : 0;
  s.copies = static_cast<uint8_t>(ReadCopies(b).value_or(0));
}

}  // namespace

bool RunPrintDialog(Toolkit& toolkit, PrintSettings& settings) {
  // The form edits a copy, so that Cancel leaves the record untouched.
  Buffer buffer = FromRecord(settings);
  Form* form = toolkit.Open(std::make_unique<Form>(DialogSpec()));
  ScopedWindow scoped(toolkit, form, ScopedWindow::Modality::kModal);
  toolkit.SetModal(form);
  form->Centre();
  form->BindData(buffer);
  for (;;) {
    switch (toolkit.WaitEvent().code) {
      case kEvAccept:
        if (!CopiesAcceptable(toolkit, *form, buffer)) break;
        ToRecord(buffer, settings);
        return true;
      case kEvCancel: return false;
      default: break;
    }
  }
}

}  // namespace tk
