#include "view/record_printout.h"

#include <cerrno>
#include <memory>
#include <string_view>

#include "platform/text_files.h"

namespace view {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr int kLabelWidth = 20;

std::unique_ptr<platform::OutputStream> OpenTarget(const tk::PrintSettings& settings,
                                                   const platform::PrinterRoutes& routes,
                                                   platform::TextForm file_form,
                                                   platform::Status* status) {
  const std::string name = PrintoutFileName(settings);
  if (!name.empty()) {
    return platform::InTextForm(
        platform::OpenOutput(name,
                             settings.append == 1 ? platform::OutputMode::kAppend
                                                  : platform::OutputMode::kCreate,
                             status),
        file_form);
  }
  // Only LPT1: to LPT3: exist; any other number would otherwise be taken
  // for a file name such as "LPT7:" in the current folder.
  if (settings.port < 1 || settings.port > 3) {
    *status = platform::Status::FromErrno(ENODEV, "LPT" + std::to_string(settings.port) + ":");
    return nullptr;
  }
  auto printer = std::make_unique<platform::PrinterOutput>();
  *status = printer->Open("LPT" + std::to_string(settings.port) + ":", routes);
  if (!status->ok()) return nullptr;
  return printer;
}

}  // namespace

std::string RecordPrintout(const sites::SiteRecord& shown, bool to_printer) {
  std::string out;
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
  return out;
}

std::string PrintoutFileName(const tk::PrintSettings& settings) {
  std::string_view name(settings.file_name, sizeof settings.file_name);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.remove_suffix(1);
  return std::string(name);
}

platform::Status PrintRecord(const tk::PrintSettings& settings, const sites::SiteRecord& shown,
                             const platform::PrinterRoutes& routes, platform::TextForm file_form) {
  platform::Status status;
  std::unique_ptr<platform::OutputStream> out = OpenTarget(settings, routes, file_form, &status);
  if (!out) return status;
  const std::string copy = RecordPrintout(shown, PrintoutFileName(settings).empty());
  for (int i = 0; i < settings.copies; ++i) {
    platform::IgnoreError(out->Write(copy), "a failed write fails every later one and the close");
  }
  return out->Close();
}

}  // namespace view
