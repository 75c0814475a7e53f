#include "listing/output_forms.h"

#include <string>
#include <string_view>

#include "listing/export_command.h"
#include "listing/write_listing.h"
#include "platform/byte_field.h"
#include "platform/cp437.h"
#include "settings/number_text.h"
#include "settings/settings_file.h"
#include "sites/site_record.h"
#include "toolkit/screen/events.h"
#include "ui/commands.h"
#include "ui/modal_form.h"

namespace listing {

namespace {

// Visible sizes, frame included.
constexpr int kPrintFormRows = 10;
constexpr int kPrintFormCols = 40;
constexpr int kSaveAsFormRows = 8;
constexpr int kSaveAsFormCols = 50;

// Runs with printform still on the screen underneath.
void Write(ui::UiContext& ui, sites::SiteState& state, ListingState& listing, ListingFormat format,
           const std::string& target, const ListingText* other) {
  if (other) {
    WriteListingText(ui, state, format, target, listing.printer_routes, *other);
  } else {
    WriteListing(ui, state, format, target, listing.printer_routes);
  }
}

void ActOnTargetChoice(ui::UiContext& ui, sites::SiteState& state, ListingState& listing,
                       const ListingText* other) {
  switch (listing.target_choice[0]) {
    case kTargetTextFile:
    case kTargetHtml: RunSaveAsForm(ui, state, listing, SaveAsPurpose::kListing, other); break;
    case kTargetPrinter:
      Write(ui, state, listing, ListingFormat::kPrinter, ListingPrinterDevice(state), other);
      break;
    default: break;
  }
}

}  // namespace

std::string ListingPrinterDevice(const sites::SiteState& state) {
  const std::string port = settings::ReadSetting(state.settings_files, "General", "PrinterPort");
  const double number = settings::ReadNumber(port);
  // The text goes in as written, so " 2" or "2.5" make names no port has.
  if (number > 0 && number < 4) return "LPT" + port + ":";
  return "LPT1:";
}

void RunPrintForm(ui::UiContext& ui, sites::SiteState& state, ListingState& listing,
                  const ListingText* other) {
  ui::FormRun run;
  run.number = ui::kFormPrint;
  run.name = "printform";
  run.data = listing.target_choice;
  run.max_rows = kPrintFormRows;
  run.max_cols = kPrintFormCols;
  run.on_event = [&](const tk::Event& event, tk::Form&) {
    if (event.code == tk::kEvAccept || event.code == ui::kCmdPrintOk) {
      ActOnTargetChoice(ui, state, listing, other);
      return ui::FormStep::kClose;
    }
    if (event.code == tk::kEvCancel || event.code == ui::kCmdPrintCancel)
      return ui::FormStep::kClose;
    return ui::FormStep::kContinue;
  };
  ui::RunModalForm(ui, run);
}

void RunSaveAsForm(ui::UiContext& ui, sites::SiteState& state, ListingState& listing,
                   SaveAsPurpose purpose, const ListingText* other) {
  bool accepted = false;
  ui::FormRun run;
  run.number = ui::kFormSaveAs;
  run.name = "saveasform";
  run.data = listing.output_name;
  run.max_rows = kSaveAsFormRows;
  run.max_cols = kSaveAsFormCols;
  run.on_event = [&](const tk::Event& event, tk::Form&) {
    if (event.code == tk::kEvAccept || event.code == ui::kCmdSave) {
      accepted = true;
      return ui::FormStep::kClose;
    }
    if (event.code == tk::kEvCancel || event.code == ui::kCmdCancelForm)
      return ui::FormStep::kClose;
    return ui::FormStep::kContinue;
  };
  // The form is off the screen before anything is written.
  ui::RunModalForm(ui, run);
  if (!accepted) return;

  // Typed in CP437; the file system spells it in UTF-8.
  const std::string name = platform::FileNameFromForm(
      sites::TrimTrailingSpaces(platform::BytesAsText(listing.output_name)));
  if (name.empty()) return;
  if (purpose == SaveAsPurpose::kExport) {
    ExportTextFile(ui, state, name);
    return;
  }
  switch (listing.target_choice[0]) {
    case kTargetTextFile: Write(ui, state, listing, ListingFormat::kTextFile, name, other); break;
    case kTargetHtml: Write(ui, state, listing, ListingFormat::kHtml, name, other); break;
    default: break;
  }
}

}  // namespace listing
