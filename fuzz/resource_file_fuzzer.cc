// The resource reader over arbitrary text. A file it accepts is trusted by
// every widget without further checks, so each promise of the format is
// checked again here on what it returns: controls inside their form and
// apart, data areas inside the buffer and apart, hot letters used once.
// A file it refuses must name a line of the file (or none).
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "fuzz_check.h"
#include "toolkit/resource/resource.h"
#include "toolkit/resource/resource_file.h"

namespace {

bool IsInput(const tk::ControlSpec& c) {
  return c.kind == tk::ControlKind::kTextField || c.kind == tk::ControlKind::kChoice;
}

std::pair<int, int> DataBytes(const tk::ControlSpec& c) {
  return {c.offset, c.offset + (c.kind == tk::ControlKind::kChoice ? 1 : c.length)};
}

void CheckHotLetter(std::set<char>& used, std::string_view caption) {
  const char hot = tk::HotLetter(caption);
  FUZZ_CHECK(used.insert(hot).second);
}

void CheckForm(const tk::FormSpec& form) {
  FUZZ_CHECK(form.rows >= 3 && form.rows <= 25);
  FUZZ_CHECK(form.cols >= 3 && form.cols <= 80);
  FUZZ_CHECK(!form.controls.empty());
  FUZZ_CHECK(form.data_size >= 0);
  const int inner_rows = form.rows - 2;
  const int inner_cols = form.cols - 2;
  std::set<std::pair<int, int>> cells;
  std::vector<bool> data(static_cast<size_t>(form.data_size), false);
  std::set<char> hot;
  for (const tk::ControlSpec& c : form.controls) {
    FUZZ_CHECK(c.width >= 1 && c.height >= 1);
    FUZZ_CHECK(c.row >= 1 && c.row + c.height - 1 <= inner_rows);
    FUZZ_CHECK(c.col >= 1 && c.col + c.width - 1 <= inner_cols);
    for (int r = c.row; r < c.row + c.height; ++r)
      for (int col = c.col; col < c.col + c.width; ++col) FUZZ_CHECK(cells.insert({r, col}).second);
    if (IsInput(c)) {
      const auto [first, last] = DataBytes(c);
      FUZZ_CHECK(first >= 0 && first < last && last <= form.data_size);
      for (int i = first; i < last; ++i) {
        FUZZ_CHECK(!data[static_cast<size_t>(i)]);
        data[static_cast<size_t>(i)] = true;
      }
    }
    switch (c.kind) {
      case tk::ControlKind::kStaticText:
        FUZZ_CHECK(static_cast<int>(c.caption.size()) == c.width);
        break;
      case tk::ControlKind::kButton:
        FUZZ_CHECK(static_cast<int>(tk::CaptionText(c.caption).size()) <= c.width);
        CheckHotLetter(hot, c.caption);
        break;
      case tk::ControlKind::kChoice:
        FUZZ_CHECK(static_cast<int>(c.options.size()) == c.height);
        for (const std::string& option : c.options) {
          FUZZ_CHECK(!tk::CaptionText(option).empty());
          FUZZ_CHECK(static_cast<int>(tk::CaptionText(option).size()) <= c.width);
          CheckHotLetter(hot, option);
        }
        break;
      case tk::ControlKind::kTextField: FUZZ_CHECK(c.width <= c.length); break;
      case tk::ControlKind::kList: break;
    }
  }
}

void CheckMenu(const tk::MenuSpec& menu) {
  FUZZ_CHECK(!menu.items.empty());
  std::set<char> hot;
  std::set<int> commands;
  for (const tk::MenuItemSpec& item : menu.items) {
    CheckHotLetter(hot, item.text);
    FUZZ_CHECK(commands.insert(item.command).second);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The caption helpers take any text.
  (void)tk::CaptionText(text);
  (void)tk::HotLetter(text);

  auto parsed = tk::ResourceFile::Parse(text, "FUZZ.RES");
  if (const auto* error = std::get_if<tk::ResourceError>(&parsed)) {
    size_t lines = 1;
    for (const char c : text) lines += c == '\n';
    FUZZ_CHECK(error->line >= 0 && static_cast<size_t>(error->line) <= lines);
    FUZZ_CHECK(!error->fault.empty());
    FUZZ_CHECK(error->ToString().find("FUZZ.RES") == 0);
    return 0;
  }
  const tk::ResourceFile& file = std::get<tk::ResourceFile>(parsed);
  for (const auto& [number, form] : file.forms()) {
    FUZZ_CHECK(number == form.number);
    FUZZ_CHECK(file.Form(number) == &form);
    CheckForm(form);
  }
  for (const auto& [number, menu] : file.menus()) {
    FUZZ_CHECK(number == menu.number);
    CheckMenu(menu);
  }
  for (const auto& [number, status] : file.status_lines()) {
    FUZZ_CHECK(number == status.number);
    for (const tk::StatusItemSpec& item : status.items)
      FUZZ_CHECK(!tk::CaptionText(item.text).empty());
  }
  return 0;
}
