#include "view/record_printout.h"

#include <memory>
#include <memory_resource>
#include <string_view>

#include "platform/cp437.h"
#include "platform/output_file.h"
#include "platform/site_memory.h"

namespace view {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr int kLabelWidth = 20;
// More than a printout of the longest record takes.
constexpr size_t kPrintoutRoom = 1024;

// Only LPT1: to LPT3: are printers; any other port number makes a port name
// the output path refuses, rather than a file such as "LPT7:" in the
// current folder.
std::string TargetName(const tk::PrintSettings& settings) {
  std::string name = PrintoutFileName(settings);
  if (!name.empty()) return name;
  return "LPT" + std::to_string(settings.port) + ":";
}

template <class Text>
void AppendRecordPrintout(const sites::SiteRecord& shown, bool to_printer, Text& out) {
  const int lead = to_printer ? 5 : 1;
  for (int i = 0; i < lead; ++i) out += kLineEnd;
  bool first = true;
  for (const sites::Field field : sites::kAllFields) {
    if (!first) out += kLineEnd;
    first = false;
    std::string label = " ";
    label += sites::FieldLabel(field);
    label.resize(kLabelWidth, ' ');
    out += label;
    out += shown.FieldView(field);
    out += kLineEnd;
  }
}

}  // namespace

std::string RecordPrintout(const sites::SiteRecord& shown, bool to_printer) {
  std::string out;
  AppendRecordPrintout(shown, to_printer, out);
  return out;
}

std::string PrintoutFileName(const tk::PrintSettings& settings) {
  std::string_view name(settings.file_name, sizeof settings.file_name);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  return platform::FileNameFromForm(name);  // typed in CP437
}

platform::Status PrintRecord(const tk::PrintSettings& settings, const sites::SiteRecord& shown,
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
  // A printer always takes the DOS form.
  if (!file_name.empty()) out = platform::InTextForm(std::move(out), file_form, memory);
  if (!out) return status;
  // Room for the whole printout from the start, so that no growing leaves
  // a copy of the password behind; wiped when written.
  std::pmr::string copy(memory);
  copy.reserve(kPrintoutRoom);
  AppendRecordPrintout(shown, file_name.empty(), copy);
  for (int i = 0; i < settings.copies; ++i) {
    platform::IgnoreError(out->Write(copy), "a failed write fails every later one and the close");
  }
  platform::ReleaseText(copy);
  return out->Close();
}

}  // namespace view
