#include "view/record_view.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "settings/text_files_setting.h"
#include "sites/data_file.h"
#include "sites/site_table.h"
#include "toolkit/scoped_window.h"
#include "toolkit/screen/events.h"
#include "toolkit/screen/window.h"
#include "ui/commands.h"
#include "ui/format.h"
#include "ui/message_window.h"
#include "view/delete_sites.h"
#include "view/entry_form.h"
#include "view/record_printout.h"
#include "view/replaced_file_notices.h"
#include "view/site_actions.h"
#include "view/site_times.h"

namespace view {

namespace {

constexpr int kRows = 22;
constexpr int kCols = 80;
constexpr uint8_t kViewAttr = 0x1F;
constexpr int kMarkRow = 2;
constexpr int kMarkCol = 70;
constexpr int kLabelCol = 3;
constexpr int kFieldCol = 20;
constexpr int kFirstFieldRow = 3;  // then every second row
constexpr std::string_view kMarked = "MARKED";
constexpr std::string_view kUnmarked = "      ";
// The password is not shown to whoever looks over the user's shoulder; its
// length is not given away either.
constexpr std::string_view kPasswordMask = "********";
constexpr std::string_view kRevealHint = "(R=Reveal)";
constexpr std::string_view kHideHint = "(R=Hide)  ";  // as wide as the other
constexpr std::string_view kKeysLine1 = "A=Add, E=Edit, D=Delete, M=Mark/Unmark, P=Print";
constexpr std::string_view kKeysLine2 =
    "N=Next, B=Previous, HOME=First, END=Last, ESC=Cancel, CR=Return, G=Menu";
constexpr std::string_view kKeysLine3 =
    "C=Copy password, U=Copy username, W=Copy address, O=Open in browser";
// What a copy says (and when it will be cleared) stands on a row of its own.
constexpr int kNoticeRow = 17;
// A long-field file's site shows when it was made and last changed.
constexpr int kTimesRow = 15;
// A long field fills its row from the field column; the password keeps its
// DOS box, the reveal hint beside it.
constexpr int kLongFieldCells = kCols - kFieldCol + 1;
int FieldRow(sites::Field field) { return kFirstFieldRow + 2 * static_cast<int>(field); }

// The view's window, closed on every way out (the session may end inside any
// wait) and modal while it is open, so the status line's hot keys are off.
class ViewWindow {
 public:
  explicit ViewWindow(tk::Toolkit& toolkit)
      : scoped_(toolkit, Open(toolkit), tk::ScopedWindow::Modality::kModal) {}

  tk::Window& get() { return *scoped_.get(); }
  tk::Window* get_if() { return scoped_.get(); }
  void Close() { scoped_.Close(); }

 private:
  static tk::Window* Open(tk::Toolkit& toolkit) {
    tk::WindowStyle style;
    style.text_attr = kViewAttr;
    style.frame_attr = kViewAttr;
    style.title_attr = kViewAttr;
    style.frame = 1;
    tk::Window* window = toolkit.Open(std::make_unique<tk::Window>(kRows, kCols, "", style));
    window->Centre();
    return window;
  }

  tk::ScopedWindow scoped_;
};

class RecordView {
 public:
  RecordView(ui::UiContext& ui, sites::SiteState& state, ViewState& view, int16_t& n)
      : ui_(ui), state_(state), view_(view), n_(n), window_(ui.tk) {
    // The list may have said it is waiting for a clearing; while the view
    // is in front, the view says when it came.
    outer_on_cleared_ = std::move(ui_.clipboard.on_cleared);
    ui_.clipboard.on_cleared = [this] { ShowNotice(kClipboardCleared); };
  }
  ~RecordView() { ui_.clipboard.on_cleared = std::move(outer_on_cleared_); }
  RecordView(const RecordView&) = delete;
  RecordView& operator=(const RecordView&) = delete;

  int Run() {
    SetTitle();
    Display();
    for (;;) {
      const tk::Event event = ui_.tk.WaitEvent();
      switch (event.code) {
        case tk::kEvAccept: window_.Close(); return kViewReturn;
        case tk::kEvCancel: window_.Close(); return kViewCancel;
        case tk::kEvHelp: ui::ShowHelp(ui_, ui::kRecordViewTopic); break;
        case tk::kEvPgUp: Previous(); break;
        case tk::kEvPgDn: Next(); break;
        case tk::kEvHome: MoveTo(1); break;
        case tk::kEvEnd: MoveTo(state_.record_count); break;
        case tk::kEvIns: Add(); break;
        case tk::kEvDel:
          if (Delete()) return kViewReturn;
          break;
        case tk::kEvKey:
          if (const auto result = OnKey(event.key)) return *result;
          break;
        default: break;
      }
      // Another program's table, taken up on the way, may hold no sites.
      if (state_.record_count == 0) {
        window_.Close();
        return kViewReturn;
      }
    }
  }

 private:
  // A key with its character; a result when the key leaves the view.
  std::optional<int> OnKey(int key) {
    switch (key) {
      case 'G':
      case 'g': window_.Close(); return kViewMenu;
      case 'B':
      case 'b': Previous(); break;
      case 'N':
      case 'n': Next(); break;
      case 'A':
      case 'a': Add(); break;
      case 'E':
      case 'e': Edit(); break;
      case 'D':
      case 'd':
        if (Delete()) return kViewReturn;
        break;
      case 'M':
      case 'm':
      case ' ': ToggleMark(); break;
      case 'P':
      case 'p': Print(); break;
      case 'R':
      case 'r': ToggleReveal(); break;
      case 'O':
      case 'o': OpenAddress(); break;
      default:
        if (const auto field = CopiedFieldOfKey(key))
          ShowNotice(CopySiteField(ui_, state_, shown_, *field));
        break;
    }
    return std::nullopt;
  }

  void SetTitle() {
    window_.get().SetTitle("Viewing Record #" + ui::SignedNumber(n_) + " of " +
                           ui::SignedNumber(state_.record_count));
  }

  void Display() {
    ReadShown();
    revealed_ = false;
    tk::Window& w = window_.get();
    if (state_.marks.Entry(n_) == n_) w.Write(kMarkRow, kMarkCol, kMarked);
    for (const sites::Field field : sites::kAllFields) {
      w.Write(FieldRow(field), kLabelCol, sites::FieldLabel(field));
      if (field == sites::Field::kPassword) {
        WritePassword();
      } else if (shown_.layout == sites::Layout::kLong) {
        w.WriteFittedUtf8(FieldRow(field), kFieldCol, kLongFieldCells, shown_.Text(field));
      } else {
        w.Write(FieldRow(field), kFieldCol, Padded(shown_.Text(field), sites::FieldWidth(field)));
      }
    }
    if (shown_.layout == sites::Layout::kLong) {
      w.Write(kTimesRow, kLabelCol, SiteTimesLine(shown_.created, shown_.changed));
    }
    w.WriteCentred(20, kKeysLine1);
    w.WriteCentred(21, kKeysLine2);
    w.WriteCentred(22, kKeysLine3);
  }

  // A DOS site comes through the record buffer: a record that cannot be
  // read shows what the buffer held, the site last read. A long site that
  // cannot be read shows blank.
  void ReadShown() {
    if (sites::LayoutOf(state_) == sites::Layout::kLong) {
      shown_ = sites::SiteAt(state_, n_);
      return;
    }
    sites::ReadRecord(state_, n_);
    shown_ = sites::SiteFromRecord(state_.record_buffer);
  }

  static std::string Padded(std::string text, int width) {
    text.resize(static_cast<size_t>(width), ' ');
    return text;
  }

  void ShowNotice(std::string_view text) {
    if (!window_.get_if()) return;
    tk::Window& w = window_.get();
    w.Write(kNoticeRow, 1, std::string(static_cast<size_t>(w.cols()), ' '));
    w.WriteCentred(kNoticeRow, text);
  }

  void OpenAddress() { OpenSiteAddress(ui_, shown_); }

  void WritePassword() {
    constexpr sites::Field kField = sites::Field::kPassword;
    constexpr int kBox = sites::FieldWidth(kField);
    tk::Window& w = window_.get();
    if (!revealed_) {
      w.Write(FieldRow(kField), kFieldCol, Padded(std::string(kPasswordMask), kBox));
    } else if (shown_.layout == sites::Layout::kLong) {
      w.WriteFittedUtf8(FieldRow(kField), kFieldCol, kBox, shown_.Text(kField));
    } else {
      w.Write(FieldRow(kField), kFieldCol, Padded(shown_.Text(kField), kBox));
    }
    w.Write(FieldRow(kField), kFieldCol + kBox + 1, revealed_ ? kHideHint : kRevealHint);
  }

  void Redisplay() {
    SetTitle();
    window_.get().Clear();
    Display();
  }

  void MoveTo(int n) {
    n_ = static_cast<int16_t>(n);
    Redisplay();
  }
  void Previous() {
    if (n_ != 1) MoveTo(n_ - 1);
  }
  void Next() {
    if (n_ != state_.record_count) MoveTo(n_ + 1);
  }

  // Before an operation, the data file as it stands. After another program's
  // table was taken up the view shows its record at the same number; an
  // operation on the site shown then stops, since it may be another site now.
  bool TableAsShown(bool on_site_shown) {
    const sites::TableState table = FollowWithNotices(ui_, state_);
    if (table == sites::TableState::kCurrent) return true;
    if (table == sites::TableState::kUnusable || state_.record_count == 0) return false;
    if (n_ > state_.record_count) n_ = state_.record_count;
    Redisplay();
    return !on_site_shown;
  }

  void Add() {
    if (!TableAsShown(false)) return;
    RunEntryForm(ui_, state_, EntryRequest::Add());
    SetTitle();
  }

  void Edit() {
    if (!TableAsShown(true)) return;
    RunEntryForm(ui_, state_, EntryRequest::Edit(n_));
    // Every field is rewritten at its full width and the mark cannot have
    // changed, so the window needs no clearing.
    Display();
  }

  // True when the last site went and the view has closed.
  bool Delete() {
    if (!TableAsShown(true)) return false;
    if (ConfirmDelete(ui_, DeleteSubject(state_, n_), sites::LayoutOf(state_)) != 0) {
      return false;
    }
    const int16_t n_before = n_;
    const int16_t count_before = state_.record_count;
    const bool marked = state_.marks.AnyMarked();
    DeleteProgress progress(ui_, state_, n_before);
    ui_.tk.Refresh();
    DeleteRecords(ui_, state_, marked ? 0 : n_before);
    progress.Close();
    if (state_.record_count == 0) {
      window_.Close();
      return true;
    }
    if (marked || n_before == count_before) n_ = 1;
    Redisplay();
    return false;
  }

  void ToggleMark() {
    if (!TableAsShown(true)) return;
    state_.marks.Toggle(n_);
    window_.get().Write(kMarkRow, kMarkCol, state_.marks.IsMarked(n_) ? kMarked : kUnmarked);
  }

  void ToggleReveal() {
    revealed_ = !revealed_;
    WritePassword();
  }

  void Print() {
    view_.print.copies = 1;
    const bool confirmed = tk::RunPrintDialog(ui_.tk, view_.print);
    if (!confirmed) return;
    // A printer that is not ready or a file that cannot be written prints
    // nothing, and the user hears why.
    const platform::Status printed =
        PrintRecord(view_.print, shown_, state_.data_file.get(), platform::PrinterRoutes(),
                    settings::TextFilesForm(state_.settings_files), &state_.site_memory);
    if (!printed.ok()) ui::ShowFailure(ui_, "The record could not be printed:", printed.message());
  }

  ui::UiContext& ui_;
  sites::SiteState& state_;
  ViewState& view_;
  int16_t& n_;
  ViewWindow window_;
  sites::Site shown_;
  bool revealed_ = false;
  std::function<void()> outer_on_cleared_;
};

}  // namespace

int ViewRecord(ui::UiContext& ui, sites::SiteState& state, ViewState& view, int16_t& n) {
  RecordView record_view(ui, state, view, n);
  return record_view.Run();
}

}  // namespace view
