#include "toolkit/scoped_window.h"
#include "toolkit/print_dialog.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/byte_field.h"
#include "toolkit/events.h"
#include "toolkit/form.h"
#include "toolkit/resource.h"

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

ControlSpec ButtonSpec(int id, int row, int col, const char* caption, int command) {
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
      FieldSpec(4, 9, 10, kCopiesAt, static_cast<int>(kCopiesBytes)),
      ButtonSpec(5, 11, 16, "~O~K", kEvAccept),
      ButtonSpec(6, 11, 36, "~C~ancel", kEvCancel),
  };
  return spec;
}

Buffer FromRecord(const PrintSettings& s) {
  Buffer b = platform::BlankBytes<kBufferBytes>();
  b[kPortAt] = s.port >= 1 && s.port <= 3 ? s.port : 1;
  for (size_t i = 0; i < kNameBytes; ++i) {
    const auto ch = static_cast<uint8_t>(s.file_name[i]);
    b[kNameAt + i] = ch == 0 ? uint8_t{' '} : ch;
  }
  b[kAppendAt] = s.append == 1 ? kAppendOption : kReplaceOption;
  const std::string copies = std::to_string(s.copies);
  std::copy(copies.begin(), copies.end(), b.begin() + kCopiesAt);
  return b;
}

// Leading blanks skipped, then the digits up to the first other byte.
uint8_t ReadCopies(const Buffer& b) {
  size_t i = kCopiesAt;
  while (i < kBufferBytes && b[i] == ' ') ++i;
  int value = 0;
  for (; i < kBufferBytes && b[i] >= '0' && b[i] <= '9'; ++i) value = value * 10 + (b[i] - '0');
  return static_cast<uint8_t>(std::min(value, 255));
}

void ToRecord(const Buffer& b, PrintSettings& s) {
  s.port = b[kPortAt];
  for (size_t i = 0; i < kNameBytes; ++i) s.file_name[i] = static_cast<char>(b[kNameAt + i]);
  s.append = b[kAppendAt] == kAppendOption ? 1 : 0;
  s.copies = ReadCopies(b);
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
    switch (toolkit.WaitEvent()) {
      case kEvAccept: ToRecord(buffer, settings); return true;
      case kEvCancel: return false;
      default: break;
    }
  }
}

}  // namespace tk
