#include "listing/write_listing.h"

#include <memory>
#include <optional>

#include "listing/listing_format.h"
#include "listing/listing_sites.h"
#include "platform/text_files.h"
#include "settings/settings_file.h"
#include "settings/text_files_setting.h"
#include "ui/message_window.h"

namespace listing {

namespace {

constexpr int kProgressRows = 7;
constexpr int kProgressCols = 50;
constexpr int kProgressTextRow = 4;
constexpr size_t kWriteBytes = 64 * 1024;

// Null when the target cannot be opened: the listing then goes nowhere.
std::unique_ptr<platform::OutputStream> OpenTarget(const std::string& target,
                                                   const platform::PrinterRoutes& routes) {
  if (platform::IsPrinterDevice(target)) {
    auto printer = std::make_unique<platform::PrinterOutput>();
    if (!printer->Open(target, routes).ok()) return nullptr;
    return printer;
  }
  auto file = std::make_unique<platform::OutputFile>();
  if (!file->Open(target, platform::OutputMode::kCreate).ok()) return nullptr;
  return file;
}

// Read at every printer listing, so an edit of the settings file counts at
// the next one.
PrintWidths PrintWidthsFromSettings(const sites::SiteState& state) {
  return ReadPrintWidths(
      settings::ReadSetting(state.settings_files, "General", "SiteNamePrintWidth"),
      settings::ReadSetting(state.settings_files, "General", "AddressPrintWidth"));
}

}  // namespace

void WriteListing(ui::UiContext& ui, sites::SiteState& state, std::string_view format,
                  const std::string& target, const platform::PrinterRoutes& routes) {
  std::unique_ptr<platform::OutputStream> out = OpenTarget(target, routes);
  out = platform::InTextForm(std::move(out),
                             ListingFileForm(format, platform::IsPrinterDevice(target),
                                             settings::TextFilesForm(state.settings_files)));

  ui::MessageWindow progress(ui, kProgressRows, kProgressCols, "");
  progress.WriteCentred(kProgressTextRow, "Now Printing to " + target);
  progress.Show();

  const std::optional<ListingFormat> parsed = ParseListingFormat(format);
  if (out && parsed) {
    const PrintWidths widths =
        *parsed == ListingFormat::kPrinter ? PrintWidthsFromSettings(state) : PrintWidths{};
    // A failed write makes every later one fail too (OutputSink), and the
    // listing reports nothing, so the statuses are not looked at.
    // Lines are gathered and written in large pieces, not one call per site.
    std::string text = ListingHeader(*parsed, widths);
    ForEachListedSite(state, [&](const sites::SiteRecord& site) {
      AppendListingLine(*parsed, site.FieldView(sites::Field::kSiteName),
                        site.FieldView(sites::Field::kAddress), widths, text);
      if (text.size() >= kWriteBytes) {
        (void)out->Write(text);
        text.clear();
      }
    });
    text += ListingFooter(*parsed);
    (void)out->Write(text);
  }
  if (out) (void)out->Close();
  progress.Close();
}

}  // namespace listing
