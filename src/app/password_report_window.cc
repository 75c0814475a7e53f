#include "app/password_report_window.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "listing/output_forms.h"
#include "listing/password_report.h"
#include "listing/report_listing.h"
#include "platform/byte_field.h"
#include "platform/cp437.h"
#include "sites/site_record.h"
#include "toolkit/controls/line_source.h"
#include "toolkit/screen/events.h"
#include "ui/commands.h"
#include "ui/message_window.h"
#include "ui/modal_form.h"
#include "view/record_view.h"

namespace app {

namespace {

constexpr int kList = 1;
constexpr int kSummaryRow = 17;
constexpr int kNoteRow = 18;

// The report's lines as the list shows them, read where they lie (in the
// site memory): a long-field file's in UTF-8, a DOS file's in code page 437.
class ReportLines : public tk::LineSource {
 public:
  explicit ReportLines(const listing::PasswordReport& report) : report_(report) {}
  int LineCount() const override { return std::max(1, static_cast<int>(report_.lines.size())); }
  std::string_view Line(int n) override {
    if (report_.lines.empty()) return "No empty, weak, reused or breached passwords";
    return report_.lines[static_cast<size_t>(n - 1)].text;
  }
  bool Utf8() const override { return report_.layout == sites::Layout::kLong; }

 private:
  const listing::PasswordReport& report_;
};

class ReportWindow {
 public:
  explicit ReportWindow(Program& program)
      : program_(program), report_(&program.sites.site_memory), lines_(report_) {}

  void Make(tk::Form& form) {
    {
      ui::MessageWindow progress(program_.ui, 4, 40, "Progress");
      progress.WriteCentred(2, "Checking passwords...");
      progress.Show();
      report_ = listing::MakePasswordReport(program_.sites, FileName());
      progress.Close();
    }
    selection_ = 1;
    form.BindList(kList, &lines_, &selection_);
    form.SelectLine(kList, 1);
    const std::string blank(static_cast<size_t>(form.cols()), ' ');
    form.Write(kSummaryRow, 1, blank);
    form.Write(kNoteRow, 1, blank);
    form.Write(kSummaryRow, 2, listing::ReportSummary(report_));
    form.Write(kNoteRow, 2, report_.breach_note);
    form.Redraw();
  }

  // The site of the selected line; 0 for none.
  int SelectedRecord() const {
    const size_t i = static_cast<size_t>(selection_ - 1);
    if (selection_ < 1 || i >= report_.lines.size()) return 0;
    return report_.lines[i].record;
  }

  const listing::PasswordReport& report() const { return report_; }
  int16_t& selection() { return selection_; }

 private:
  std::string FileName() const {
    return platform::FileNameFromForm(
        sites::TrimTrailingSpaces(platform::BytesAsText(program_.listing.pwned_file)));
  }

  Program& program_;
  listing::PasswordReport report_;
  ReportLines lines_;
  int16_t selection_ = 1;
};

}  // namespace

bool RunPasswordReport(Program& program) {
  listing::ListingState& listing_state = program.listing;
  if (!listing_state.pwned_file_set) {
    // The setting is in the system's spelling; the field shows CP437.
    const std::string shown =
        platform::FileNameForDisplay(listing::PwnedPasswordsSetting(program.sites));
    listing_state.pwned_file = platform::BlankBytes<200>();
    std::copy_n(shown.begin(), std::min(shown.size(), listing_state.pwned_file.size()),
                listing_state.pwned_file.begin());
    listing_state.pwned_file_set = true;
  }
  ReportWindow window(program);
  bool close_list = false;
  ui::FormRun run;
  run.number = ui::kFormPasswordReport;
  run.name = "passwordreport";
  run.data = listing_state.pwned_file;
  run.max_rows = 22;
  run.max_cols = 80;
  run.setup = [&window](tk::Form& form) {
    window.Make(form);
    form.Focus(kList);
  };
  const auto view = [&](tk::Form& form) {
    int16_t n = static_cast<int16_t>(window.SelectedRecord());
    if (n < 1 || n > program.sites.record_count) return ui::FormStep::kContinue;
    const int result = view::ViewRecord(program.ui, program.sites, program.view, n);
    if (result == view::kViewMenu || program.sites.record_count == 0) {
      close_list = true;
      return ui::FormStep::kClose;
    }
    const int16_t kept = window.selection();
    window.Make(form);
    form.SelectLine(kList, kept);
    form.Focus(kList);
    return ui::FormStep::kContinue;
  };
  run.on_event = [&](const tk::Event& event, tk::Form& form) {
    switch (event.code) {
      case tk::kEvListChoose:
        if (event.key == tk::kKeySpace) return ui::FormStep::kContinue;
        return view(form);
      case ui::kCmdReportView: return view(form);
      case tk::kEvAccept:
      case ui::kCmdReportCheck:
        window.Make(form);
        form.Focus(kList);
        return ui::FormStep::kContinue;
      case ui::kCmdReportPrint: {
        const listing::ListingText text = [&window](listing::ListingFormat format) {
          return listing::ReportListingText(format, window.report());
        };
        listing::RunPrintForm(program.ui, program.sites, program.listing, &text);
        form.Focus(kList);
        return ui::FormStep::kContinue;
      }
      case tk::kEvCancel:
      case ui::kCmdReportClose: return ui::FormStep::kClose;
      default: return ui::FormStep::kContinue;
    }
  };
  ui::RunModalForm(program.ui, run);
  return close_list;
}

}  // namespace app
