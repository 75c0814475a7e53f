#include "listing/output_forms.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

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

// What printform and saveasform share: a form on a buffer of the state that
// Enter or its OK button accepts and Esc or its Cancel button closes.
struct OutputForm {
  int number;
  std::string_view name;
  std::span<uint8_t> data;
  int max_rows;  // visible size, frame included
  int max_cols;
  int ok_code;
  int cancel_code;
};

// Runs the form; true when it was accepted. `while_shown`, when given, runs
// on acceptance with the form still on the screen.
bool RunOutputForm(ui::UiContext& ui, const OutputForm& form,
                   const std::function<void()>& while_shown = {}) {
  bool accepted = false;
  ui::FormRun run;
  run.number = form.number;
  run.name = form.name;
  run.data = form.data;
  run.max_rows = form.max_rows;
  run.max_cols = form.max_cols;
  run.on_event = [&](const tk::Event& event, tk::Form&) {
    if (event.code == tk::kEvAccept || event.code == form.ok_code) {
      accepted = true;
      if (while_shown) while_shown();
      return ui::FormStep::kClose;
    }
    if (event.code == tk::kEvCancel || event.code == form.cancel_code) return ui::FormStep::kClose;
    return ui::FormStep::kContinue;
  };
  ui::RunModalForm(ui, run);
  return accepted;
}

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
    case kTargetHtml: RunSaveAsForm(ui, state, listing, other); break;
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
  RunOutputForm(ui,
                {ui::kFormPrint, "printform", listing.target_choice, kPrintFormRows, kPrintFormCols,
                 ui::kCmdPrintOk, ui::kCmdPrintCancel},
                [&] { ActOnTargetChoice(ui, state, listing, other); });
}

std::string AskOutputFileName(ui::UiContext& ui, ListingState& listing) {
  if (!RunOutputForm(ui, {ui::kFormSaveAs, "saveasform", listing.output_name, kSaveAsFormRows,
                          kSaveAsFormCols, ui::kCmdSave, ui::kCmdCancelForm})) {
    return {};
  }
  // Typed in CP437; the file system spells it in UTF-8.
  return platform::FileNameFromForm(
      sites::TrimTrailingSpaces(platform::BytesAsText(listing.output_name)));
}

void RunSaveAsForm(ui::UiContext& ui, sites::SiteState& state, ListingState& listing,
                   const ListingText* other) {
  // The form is off the screen before anything is written.
  const std::string name = AskOutputFileName(ui, listing);
  if (name.empty()) return;
  switch (listing.target_choice[0]) {
    case kTargetTextFile: Write(ui, state, listing, ListingFormat::kTextFile, name, other); break;
    case kTargetHtml: Write(ui, state, listing, ListingFormat::kHtml, name, other); break;
    default: break;
  }
}

}  // namespace listing
