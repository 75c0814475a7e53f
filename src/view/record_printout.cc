#include "view/record_printout.h"

#include <memory>
#include <memory_resource>
#include <string_view>

#include "platform/cp437.h"
#include "platform/output_file.h"
#include "platform/secure_memory.h"
#include "platform/site_memory.h"
#include "platform/unicode_text.h"

namespace view {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kUnixLineEnd = "\n";
constexpr int kLabelWidth = 20;
// A printed line's columns, as the DOS record's widest field fills them.
constexpr int kLineColumns = 80;
// More than a printout of the longest DOS record takes; a long site's
// printout takes at most its text besides.
constexpr size_t kPrintoutRoom = 1024;

// Only LPT1: to LPT3: are printers; any other port number makes a port name
// the output path refuses, rather than a file such as "LPT7:" in the
// current folder.
std::string TargetName(const tk::PrintSettings& settings) {
  std::string name = PrintoutFileName(settings);
  if (!name.empty()) return name;
  return "LPT" + std::to_string(settings.port) + ":";
}

// The whole graphemes of UTF-8 text that fit in `columns`.
template <class Text>
void AppendCutUtf8(std::string_view utf8, int columns, Text& out) {
  std::u32string chars = platform::DecodeUtf8(utf8);
  const std::vector<size_t> bounds = platform::GraphemeBoundaries(chars);
  size_t end = 0;
  int used = 0;
  for (size_t g = 0; g + 1 < bounds.size(); ++g) {
    int width = 0;
    for (size_t i = bounds[g]; i < bounds[g + 1]; ++i) width += platform::CharWidth(chars[i]);
    if (used + width > columns) break;
    used += width;
    end = bounds[g + 1];
  }
  std::string kept = platform::EncodeUtf8(std::u32string_view(chars).substr(0, end));
  out.append(kept.data(), kept.size());
  // The text may be a password.
  platform::WipeMemory(chars.data(), chars.size() * sizeof(char32_t));
  platform::WipeString(kept);
}

template <class Text>
void AppendRecordPrintout(const sites::Site& shown, bool to_printer, std::string_view line_end,
                          Text& out) {
  const int lead = to_printer ? 5 : 1;
  for (int i = 0; i < lead; ++i) out += line_end;
  bool first = true;
  for (const sites::Field field : sites::kAllFields) {
    if (!first) out += line_end;
    first = false;
    std::string label = " ";
    label += sites::FieldLabel(field);
    label.resize(kLabelWidth, ' ');
    out += label;
    const std::string& text = shown.Text(field);
    if (shown.layout == sites::Layout::kLong) {
      AppendCutUtf8(text, kLineColumns - kLabelWidth, out);
    } else {
      out += text;
      out.append(static_cast<size_t>(sites::FieldWidth(field)) - text.size(), ' ');
    }
    out += line_end;
  }
}

}  // namespace

std::string RecordPrintout(const sites::Site& shown, bool to_printer) {
  std::string out;
  AppendRecordPrintout(shown, to_printer, kLineEnd, out);
  return out;
}

std::string RecordPrintout(const sites::SiteRecord& shown, bool to_printer) {
  return RecordPrintout(sites::SiteFromRecord(shown), to_printer);
}

std::string PrintoutFileName(const tk::PrintSettings& settings) {
  std::string_view name(settings.file_name, sizeof settings.file_name);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  return platform::FileNameFromForm(name);  // typed in CP437
}

platform::Status PrintRecord(const tk::PrintSettings& settings, const sites::Site& shown,
                             const platform::RecordStore* data_file,
                             const platform::PrinterRoutes& routes, platform::TextForm file_form,
                             std::pmr::memory_resource* memory) {
  platform::OutputOptions options;
  options.mode =
      settings.append == 1 ? platform::OutputMode::kAppend : platform::OutputMode::kReplace;
  options.data_file = data_file;
  options.printer_routes = routes;
  options.memory = memory;
  const std::string file_name = PrintoutFileName(settings);
  platform::Status status;
  std::unique_ptr<platform::OutputStream> out =
      platform::OpenOutput(TargetName(settings), options, &status);
  // A printer always takes the DOS form. A long site's text is UTF-8
  // already: only its line ends follow the form.
  const bool is_long = shown.layout == sites::Layout::kLong;
  if (!file_name.empty() && !is_long) out = platform::InTextForm(std::move(out), file_form, memory);
  if (!out) return status;
  const std::string_view line_end =
      is_long && !file_name.empty() && file_form == platform::TextForm::kUtf8 ? kUnixLineEnd
                                                                              : kLineEnd;
  // Room for the whole printout from the start, so that no growing leaves
  // a copy of the password behind; wiped when written.
  std::pmr::string copy(memory);
  size_t room = kPrintoutRoom;
  if (is_long) {
    for (const std::string& text : shown.fields) room += text.size();
  }
  copy.reserve(room);
  AppendRecordPrintout(shown, file_name.empty(), line_end, copy);
  for (int i = 0; i < settings.copies; ++i) {
    platform::IgnoreError(out->Write(copy), "a failed write fails every later one and the close");
  }
  platform::ReleaseText(copy);
  return out->Close();
}

platform::Status PrintRecord(const tk::PrintSettings& settings, const sites::SiteRecord& shown,
                             const platform::RecordStore* data_file,
                             const platform::PrinterRoutes& routes, platform::TextForm file_form,
                             std::pmr::memory_resource* memory) {
  return PrintRecord(settings, sites::SiteFromRecord(shown), data_file, routes, file_form, memory);
}

}  // namespace view
