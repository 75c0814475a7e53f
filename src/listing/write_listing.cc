#include "listing/write_listing.h"

#include <memory>
#include <optional>

#include "listing/listing_format.h"
#include "listing/listing_sites.h"
#include "platform/output_file.h"
#include "platform/site_memory.h"
#include "settings/settings_file.h"
#include "settings/text_files_setting.h"
#include "ui/message_window.h"

namespace listing {

namespace {

constexpr int kProgressRows = 7;
constexpr int kProgressCols = 50;
constexpr int kProgressTextRow = 4;
constexpr size_t kWriteBytes = 64 * 1024;
constexpr char kFailureHeadline[] = "The listing could not be written:";

// Read at every printer listing, so an edit of the settings file counts at
// the next one.
PrintWidths PrintWidthsFromSettings(const sites::SiteState& state) {
  return ReadPrintWidths(
      settings::ReadSetting(state.settings_files, "General", "SiteNamePrintWidth"),
      settings::ReadSetting(state.settings_files, "General", "AddressPrintWidth"));
}

}  // namespace

namespace {

// Opens the target, shows the progress window while `write` writes to it
// and reports any failure.
void WriteThroughOutput(ui::UiContext& ui, sites::SiteState& state, std::string_view format,
                        const std::string& target, const platform::PrinterRoutes& routes,
                        const std::function<void(ListingFormat, platform::OutputStream&)>& write) {
  platform::OutputOptions options;
  options.data_file = state.data_file.get();
  options.printer_routes = routes;
  options.memory = &state.site_memory;
  platform::Status status;
  std::unique_ptr<platform::OutputStream> out = platform::OpenOutput(target, options, &status);
  if (!out) {
    ui::ShowFailure(ui, kFailureHeadline, status.message());
    return;
  }
  out = platform::InTextForm(std::move(out),
                             ListingFileForm(format, platform::IsPrinterDevice(target),
                                             settings::TextFilesForm(state.settings_files)),
                             &state.site_memory);

  ui::MessageWindow progress(ui, kProgressRows, kProgressCols, "");
  progress.WriteCentred(kProgressTextRow, "Now Printing to " + target);
  progress.Show();

  // A failed write makes every later one fail too (OutputSink), and Close
  // reports it, so the statuses are looked at once, there.
  const std::optional<ListingFormat> parsed = ParseListingFormat(format);
  if (parsed) write(*parsed, *out);
  status = out->Close();
  progress.Close();
  if (!status.ok()) ui::ShowFailure(ui, kFailureHeadline, status.message());
}

}  // namespace

void WriteListing(ui::UiContext& ui, sites::SiteState& state, std::string_view format,
                  const std::string& target, const platform::PrinterRoutes& routes) {
  WriteThroughOutput(ui, state, format, target, routes,
                     [&state](ListingFormat parsed, platform::OutputStream& out) {
                       const PrintWidths widths = parsed == ListingFormat::kPrinter
                                                      ? PrintWidthsFromSettings(state)
                                                      : PrintWidths{};
                       // Lines are gathered and written in large pieces, not one call per site.
                       std::pmr::string text(ListingHeader(parsed, widths), &state.site_memory);
                       // A whole piece of room from the start, wiped at the end: no copy of a
                       // site stays behind in freed memory.
                       text.reserve(kWriteBytes + 4 * 1024);
                       ForEachListedSite(state, [&](const sites::SiteRecord& site) {
                         AppendListingLine(parsed, site.FieldView(sites::Field::kSiteName),
                                           site.FieldView(sites::Field::kAddress), widths, text);
                         if (text.size() >= kWriteBytes) {
                           (void)out.Write(text);
                           text.clear();
                         }
                       });
                       text += ListingFooter(parsed);
                       (void)out.Write(text);
                       platform::ReleaseText(text);
                     });
}

void WriteListingText(ui::UiContext& ui, sites::SiteState& state, std::string_view format,
                      const std::string& target, const platform::PrinterRoutes& routes,
                      const std::function<std::string(ListingFormat)>& text) {
  WriteThroughOutput(ui, state, format, target, routes,
                     [&text](ListingFormat parsed, platform::OutputStream& out) {
                       (void)out.Write(text(parsed));
                     });
}

}  // namespace listing
