#include "listing/write_listing.h"

#include <algorithm>
#include <cstring>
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

// Where the text a listing builds goes: the output stream, with a long-field
// file's text file lines ended in LF when the TextFiles setting asks for
// that. The text is in whole lines and a long field holds no CR, so every CR
// written is the first half of a line end.
class ListingOutput {
 public:
  ListingOutput(platform::OutputStream& out, bool line_feeds_only)
      : out_(out), line_feeds_only_(line_feeds_only) {}

  template <class Text>
  void Write(Text& text) {
    if (line_feeds_only_) text.resize(DropCarriageReturns(text.data(), text.size()));
    (void)out_.Write(text);
  }

 private:
  // The text without its CRs, moved up in place; returns its new length.
  // Found with memchr and moved a line at a time: a byte at a time was a
  // good part of a long listing's time.
  static size_t DropCarriageReturns(char* text, size_t size) {
    char* const end = text + size;
    char* cr = static_cast<char*>(std::memchr(text, '\r', size));
    if (cr == nullptr) return size;
    char* to = cr;
    for (const char* from = cr + 1; from < end;) {
      const auto* next =
          static_cast<const char*>(std::memchr(from, '\r', static_cast<size_t>(end - from)));
      const char* stop = next != nullptr ? next : end;
      std::memmove(to, from, static_cast<size_t>(stop - from));
      to += stop - from;
      from = stop + 1;
    }
    return static_cast<size_t>(to - text);
  }

  platform::OutputStream& out_;
  bool line_feeds_only_;
};

// Opens the target, shows the progress window while `write` writes to it
// and reports any failure.
void WriteThroughOutput(ui::UiContext& ui, sites::SiteState& state,
                        std::optional<ListingFormat> format, const std::string& target,
                        const platform::PrinterRoutes& routes,
                        const std::function<void(ListingFormat, ListingOutput&)>& write) {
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
  const platform::TextForm form = ListingFileForm(format, platform::IsPrinterDevice(target),
                                                  settings::TextFilesForm(state.settings_files));
  // A long-field file's listing is built in its format's own encoding: only
  // the text file's line ends are left to the setting.
  const bool long_sites = state.layout == sites::Layout::kLong;
  if (!long_sites) out = platform::InTextForm(std::move(out), form, &state.site_memory);
  ListingOutput listing_out(*out, long_sites && form == platform::TextForm::kUtf8);

  ui::MessageWindow progress(ui, kProgressRows, kProgressCols, "");
  progress.WriteCentred(kProgressTextRow, "Now Printing to " + target);
  progress.Show();

  // A failed write makes every later one fail too (OutputSink), and Close
  // reports it, so the statuses are looked at once, there.
  if (format) write(*format, listing_out);
  status = out->Close();
  progress.Close();
  if (!status.ok()) ui::ShowFailure(ui, kFailureHeadline, status.message());
}

void WriteSiteLines(sites::SiteState& state, ListingFormat format, ListingOutput& out) {
  const PrintWidths widths =
      format == ListingFormat::kPrinter ? PrintWidthsFromSettings(state) : PrintWidths{};
  // Lines are gathered and written in large pieces, not one call per site.
  std::pmr::string text(ListingHeader(format, widths, state.layout), &state.site_memory);
  // A whole piece of room from the start, wiped at the end: no copy of a
  // site stays behind in freed memory.
  text.reserve(kWriteBytes + 4 * 1024);
  const auto written = [&] {
    if (text.size() < kWriteBytes) return;
    out.Write(text);
    text.clear();
  };
  if (state.layout == sites::Layout::kLong) {
    ForEachListedLongSite(state, [&](int, const sites::LongSiteView& site) {
      AppendLongListingLine(format, site.Text(sites::Field::kSiteName),
                            site.Text(sites::Field::kAddress), widths, text);
      written();
    });
  } else {
    ForEachListedSite(state, [&](const sites::SiteRecord& site) {
      AppendListingLine(format, site.FieldView(sites::Field::kSiteName),
                        site.FieldView(sites::Field::kAddress), widths, text);
      written();
    });
  }
  text += ListingFooter(format);
  out.Write(text);
  platform::ReleaseText(text);
}

void WriteSites(ui::UiContext& ui, sites::SiteState& state, std::optional<ListingFormat> format,
                const std::string& target, const platform::PrinterRoutes& routes) {
  WriteThroughOutput(
      ui, state, format, target, routes,
      [&state](ListingFormat parsed, ListingOutput& out) { WriteSiteLines(state, parsed, out); });
}

void WriteText(ui::UiContext& ui, sites::SiteState& state, std::optional<ListingFormat> format,
               const std::string& target, const platform::PrinterRoutes& routes,
               const std::function<std::pmr::string(ListingFormat)>& text) {
  WriteThroughOutput(ui, state, format, target, routes,
                     [&text](ListingFormat parsed, ListingOutput& out) {
                       std::pmr::string whole = text(parsed);
                       out.Write(whole);
                     });
}

}  // namespace

void WriteListing(ui::UiContext& ui, sites::SiteState& state, ListingFormat format,
                  const std::string& target, const platform::PrinterRoutes& routes) {
  WriteSites(ui, state, format, target, routes);
}

void WriteListing(ui::UiContext& ui, sites::SiteState& state, std::string_view format,
                  const std::string& target, const platform::PrinterRoutes& routes) {
  WriteSites(ui, state, ParseListingFormat(format), target, routes);
}

void WriteListingText(ui::UiContext& ui, sites::SiteState& state, ListingFormat format,
                      const std::string& target, const platform::PrinterRoutes& routes,
                      const std::function<std::pmr::string(ListingFormat)>& text) {
  WriteText(ui, state, format, target, routes, text);
}

void WriteListingText(ui::UiContext& ui, sites::SiteState& state, std::string_view format,
                      const std::string& target, const platform::PrinterRoutes& routes,
                      const std::function<std::pmr::string(ListingFormat)>& text) {
  WriteText(ui, state, ParseListingFormat(format), target, routes, text);
}

}  // namespace listing
