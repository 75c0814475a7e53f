#include "view/entry_form.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/cp437.h"
#include "platform/secure_memory.h"
#include "platform/unicode_text.h"
#include "sites/data_file.h"
#include "sites/long_layout/layout_conversion.h"
#include "sites/long_layout/long_table.h"
#include "sites/long_layout/open_file_layout.h"
#include "sites/site_edits.h"
#include "sites/site_table.h"
#include "toolkit/screen/events.h"
#include "toolkit/screen/keys.h"
#include "ui/commands.h"
#include "ui/load_error.h"
#include "ui/message_window.h"
#include "ui/modal_form.h"
#include "ui/write_error.h"
#include "view/generator_form.h"
#include "view/long_layout_offer.h"
#include "view/pasted_text.h"
#include "view/replaced_file_notices.h"

namespace view {

namespace {

constexpr int kPasswordField = 5;

// The form edits a DOS record's bytes where its fields say they lie; every
// other reader of a record goes by the record's own field table. A resource
// file beside the program whose fields lie elsewhere would write one field
// over another, so it is refused as a resource that cannot be loaded.
void CheckRecordFields(const tk::FormSpec& spec, std::string_view name) {
  const auto refuse = [name](const std::string& why) {
    throw ui::LoadError(std::string(name), "the site data form " + why);
  };
  if (spec.data_size != sites::kRecordSize) {
    refuse("holds " + std::to_string(spec.data_size) + " bytes, not a record's " +
           std::to_string(sites::kRecordSize));
  }
  for (const sites::Field field : sites::kAllFields) {
    const int id = static_cast<int>(field) + 1;
    const sites::FieldLayout want = sites::LayoutOf(field);
    const auto control = std::find_if(spec.controls.begin(), spec.controls.end(),
                                      [id](const tk::ControlSpec& c) { return c.id == id; });
    if (control == spec.controls.end() || control->kind != tk::ControlKind::kTextField ||
        control->offset != want.offset || control->length != want.width) {
      refuse("field " + std::to_string(id) + " must be the record's " +
             sites::MessageFieldName(field) + ", a text field at offset " +
             std::to_string(want.offset) + ", " + std::to_string(want.width) + " long");
    }
  }
}

// The form's text fields are numbered 1 to 6 in record order.
int ControlOf(sites::Field field) { return static_cast<int>(field) + 1; }

// The text in NFC; the text it replaces, which may be a password, does not
// stay behind in freed memory.
void NormalizeKeepingNoCopy(std::string& text) {
  std::string nfc = platform::NormalizeNfc(text);
  if (nfc == text) {
    platform::WipeString(nfc);
    return;
  }
  platform::WipeString(text);
  text = std::move(nfc);
}

// The toolkit's field-full hook while a form runs, taken away on every way
// out (the session may end inside the form).
class FieldFullHook {
 public:
  FieldFullHook(tk::Toolkit& toolkit, std::function<void(const tk::FieldFullReport&)> hook)
      : toolkit_(toolkit) {
    toolkit_.SetFieldFullHook(std::move(hook));
  }
  ~FieldFullHook() { toolkit_.SetFieldFullHook(nullptr); }
  FieldFullHook(const FieldFullHook&) = delete;
  FieldFullHook& operator=(const FieldFullHook&) = delete;

 private:
  tk::Toolkit& toolkit_;
};

class EntryFormRun {
 public:
  EntryFormRun(ui::UiContext& ui, sites::SiteState& state, const EntryRequest& request)
      : ui_(ui), state_(state), request_(request), editing_(request.mode == EntryMode::kEdit) {}
  EntryFormRun(const EntryFormRun&) = delete;
  EntryFormRun& operator=(const EntryFormRun&) = delete;

  void Run() {
    if (!editing_ && state_.record_count >= sites::kMaxRecords) {
      // Refused before any typing, which could not be kept.
      ui::ShowNotice(ui_, "The table is full (32,767 sites)");
      return;
    }
    if (sites::LayoutOf(state_) == sites::Layout::kLong) {
      RunLong();
    } else {
      RunDos();
    }
  }

 private:
  // A DOS file's form edits a record's bytes, through the record buffer as
  // it always has: a record that cannot be read shows the buffer as it was,
  // the site last read. Should the user turn the file long on the way, the
  // form goes on with long fields and saves as a long file's form does.
  void RunDos() {
    sites::SiteRecord entry;  // a new site: six empty fields
    if (editing_) {
      sites::ReadRecord(state_, request_.record);
      entry = state_.record_buffer;
    }
    before_ = sites::SiteFromRecord(entry);
    entry_record_ = &entry;
    offer_declined_ = false;
    bool saved = false;
    {
      const FieldFullHook hook(ui_.tk,
                               [this](const tk::FieldFullReport& report) { full_ = report; });
      saved = RunForm(entry);
    }
    entry_record_ = nullptr;
    if (!saved) return;
    if (site_.layout == sites::Layout::kLong) {
      SaveLong();
      return;
    }
    SaveDos(entry);
  }

  void SaveDos(const sites::SiteRecord& entry) {
    state_.record_buffer = entry;
    if (state_.record_buffer.BothNameAndAddressEmpty()) return;

    // The form may have stood open for long: the change goes into the data
    // file as it is now. A new site joins another program's table; an edit
    // goes back only where that table still holds the site as it was read.
    const sites::TableState table = FollowWithNotices(ui_, state_);
    if (table == sites::TableState::kUnusable) return;
    if (editing_ && table == sites::TableState::kTakenUp && !SameSiteStill()) {
      ui::ShowNotice(ui_, "The edited site was not saved");
      return;
    }
    if (sites::LayoutOf(state_) == sites::Layout::kLong) {
      // Another program's long-field table, taken up: the new site goes in
      // with its fields exactly (an edit was refused above, the layout
      // being another).
      ui::ReportWriteFailure(ui_, sites::AddSite(state_, sites::SiteFromRecord(entry)));
      state_.ShowSiteCount();
      return;
    }
    // Taking up a table reads its sites through the record buffer.
    state_.record_buffer = entry;
    if (editing_) {
      ui::ReportWriteFailure(ui_, sites::SaveEditedSite(state_, request_.record));
      return;
    }
    ui::ReportWriteFailure(ui_, sites::AddSite(state_));
    state_.ShowSiteCount();
  }

  // A long file's form edits six UTF-8 texts, each whole up to its limit.
  void RunLong() {
    site_ = sites::Site(sites::Layout::kLong);
    if (editing_) sites::ReadSite(state_, request_.record, &site_);
    before_ = site_;
    sites::SiteRecord unused;  // the form's data buffer, which no field reaches
    if (!RunForm(unused)) return;
    SaveLong();
  }

  void SaveLong() {
    if (site_.BothNameAndAddressEmpty()) return;
    // The fields keep their text in NFC and take no control character; a
    // text a long field cannot hold is refused by the save, naming the field.
    for (std::string& text : site_.fields) NormalizeKeepingNoCopy(text);
    const sites::TableState table = FollowWithNotices(ui_, state_);
    if (table == sites::TableState::kUnusable) return;
    if (editing_ && table == sites::TableState::kTakenUp && !SameSiteStill()) {
      ui::ShowNotice(ui_, "The edited site was not saved");
      return;
    }
    if (sites::LayoutOf(state_) != sites::Layout::kLong) {
      ui::ShowNotice(ui_, "The site was not saved: the data file is in another layout now");
      return;
    }
    if (editing_) {
      ui::ReportWriteFailure(ui_, sites::SaveEditedSite(state_, request_.record, site_));
      return;
    }
    ui::ReportWriteFailure(ui_, sites::AddSite(state_, site_));
    state_.ShowSiteCount();
  }

  // After another program's table was taken up: whether it still holds the
  // edited site as the form read it (the same text, and for a long site the
  // same id), in the layout it was read in.
  bool SameSiteStill() {
    sites::Site now;
    if (request_.record < 1 || request_.record > state_.record_count ||
        !sites::ReadSite(state_, request_.record, &now)) {
      return false;
    }
    if (now.layout != before_.layout) return false;
    if (now.layout == sites::Layout::kLong && now.id != before_.id) return false;
    return now.fields == before_.fields;
  }

  // Runs the form on `entry`, its data area; true when the user saved.
  bool RunForm(sites::SiteRecord& entry) {
    bool saved = false;
    ui::FormRun run;
    run.number = ui::kFormSiteData;
    run.name = "getsitedata";
    run.data = entry.bytes;
    run.max_rows = 20;
    run.max_cols = 75;
    run.adjust = [&run](tk::FormSpec& spec) { CheckRecordFields(spec, run.name); };
    run.setup = [this](tk::Form& form) {
      if (site_.layout == sites::Layout::kLong) BindLongFields(form);
    };
    run.on_event = [&](const tk::Event& event, tk::Form& form) {
      if (site_.layout == sites::Layout::kDos) FollowPaste(event, form);
      if (full_) {
        const tk::FieldFullReport report = *full_;
        full_.reset();
        MaybeTurnLong(report, form);
      }
      if (event.key == tk::kKeyF3 && form.focused_control_id() == kPasswordField) {
        GenerateInto(form);
        return ui::FormStep::kContinue;
      }
      switch (event.code) {
        case tk::kEvAccept:
        case ui::kCmdSave: saved = true; return ui::FormStep::kClose;
        case tk::kEvCancel:
        case ui::kCmdCancelForm: return ui::FormStep::kClose;
        default: return ui::FormStep::kContinue;
      }
    };
    ui::RunModalForm(ui_, run);
    paste_.Wipe();
    return saved;
  }

  void BindLongFields(tk::Form& form) {
    for (const sites::Field field : sites::kAllFields) {
      form.BindText(ControlOf(field), &site_.Text(field), sites::LongFieldLimit(field));
    }
  }

  void FollowPaste(const tk::Event& event, const tk::Form& form) {
    if (event.key == tk::kKeyPasteBegin) {
      paste_.Begin(form.focused_control_id());
    } else if (event.key == tk::kKeyPasteEnd) {
      // Kept until the offer that the paste's end may bring has been made.
      paste_.End();
    } else if (paste_.active() && IsPastedText(event.key)) {
      paste_.Add(event.key);
    }
  }

  // A DOS field was full: the first time in this form, the user may turn the
  // file long and go on with the field whole.
  void MaybeTurnLong(const tk::FieldFullReport& report, tk::Form& form) {
    if (site_.layout != sites::Layout::kDos || offer_declined_ || entry_record_ == nullptr) return;
    const int control = form.focused_control_id();
    if (control < 1 || control > sites::kFieldCount) return;
    if (!OfferLongLayout(ui_, platform::FileNameForDisplay(state_.data_file_name))) {
      offer_declined_ = true;
      return;
    }
    std::string kept_copy;
    const platform::Status turned = sites::TurnOpenFileLong(state_, &kept_copy);
    const bool is_long = sites::LayoutOf(state_) == sites::Layout::kLong;
    if (!turned.ok() && !is_long) {
      offer_declined_ = true;
      ui::ShowFailure(
          ui_, "The data file could not be turned into the long-field layout:", turned.message());
      return;
    }
    ui::ReportWriteFailure(ui_, turned);  // turned, but its folder was not flushed
    state_.ShowSiteCount();
    GoOnLong(report, control, form);
    if (!kept_copy.empty()) {
      ui::ShowWrappedNotice(ui_,
                            "The DOS file was kept as " + platform::FileNameForDisplay(kept_copy));
    }
  }

  // The form's fields become long fields holding what the DOS fields hold;
  // the field that was full gets the rest of the paste it turned away.
  void GoOnLong(const tk::FieldFullReport& report, int control, tk::Form& form) {
    const sites::SiteRecord& entry = *entry_record_;
    before_ = sites::Site(sites::Layout::kLong);
    // An edited site keeps its place in the turned file, and takes the id
    // and created time the turn gave it.
    if (editing_ && !sites::ReadSite(state_, request_.record, &before_)) {
      before_ = sites::Site(sites::Layout::kLong);
    }
    site_ = before_;
    for (const sites::Field field : sites::kAllFields) {
      std::string& text = site_.Text(field);
      if (ControlOf(field) == control && report.pasted && paste_.control() == control) {
        // The field is full to its end, where the edit position stands: its
        // trailing spaces are pasted text, not padding. (What a paste into
        // the middle pushed off the field's end is gone, as it is from the
        // DOS field the user saw.)
        std::u32string rest = paste_.RestAfter(report.kept);
        std::string rest_text = platform::EncodeUtf8(rest);
        std::fill(rest.begin(), rest.end(), U'\0');
        // Room for both first, so that no growing leaves a copy behind.
        text = sites::DosFieldToLong(entry.FieldView(field));
        text.reserve(text.size() + rest_text.size());
        text += rest_text;
        platform::WipeString(rest_text);
        NormalizeKeepingNoCopy(text);
      } else {
        text = sites::DosFieldToLong(sites::TrimTrailingSpaces(entry.FieldView(field)));
      }
    }
    paste_.Wipe();
    BindLongFields(form);
    // The edit position goes to the end of the field, where the typing goes
    // on; a movement key also keeps the next character from replacing the
    // field.
    form.Focus(control);
    form.HandleInput(tk::InputEvent{.type = tk::InputEvent::Type::kKey, .key = tk::kKeyEnd},
                     ui_.tk);
    form.Redraw();
  }

  // F3 on the Password field: the generator's choice replaces the field.
  void GenerateInto(tk::Form& form) {
    for (const tk::ControlSpec& c : form.spec().controls) {
      if (c.id != kPasswordField || c.kind != tk::ControlKind::kTextField) continue;
      if (site_.layout == sites::Layout::kLong) {
        const sites::PasswordBuffer password =
            RunGeneratorForm(ui_, state_.settings_files, state_.generator,
                             sites::LongFieldLimit(sites::Field::kPassword));
        if (password.empty()) return;
        const std::string_view bytes(reinterpret_cast<const char*>(password.data()),
                                     password.size());
        site_.Text(sites::Field::kPassword) = sites::DosFieldToLong(bytes);
        form.Redraw();
        return;
      }
      if (entry_record_ == nullptr) return;
      const size_t end = static_cast<size_t>(c.offset) + static_cast<size_t>(c.length);
      if (end > entry_record_->bytes.size()) return;
      const sites::PasswordBuffer password =
          RunGeneratorForm(ui_, state_.settings_files, state_.generator, c.length);
      if (password.empty()) return;
      uint8_t* field = entry_record_->bytes.data() + c.offset;
      std::fill(field, field + c.length, uint8_t{' '});
      std::copy_n(password.data(), std::min(password.size(), static_cast<size_t>(c.length)), field);
      form.Redraw();
      return;
    }
  }

  ui::UiContext& ui_;
  sites::SiteState& state_;
  const EntryRequest request_;
  const bool editing_;
  // The long form's text; stays a DOS site while a DOS form runs.
  sites::Site site_;
  // The site as the form read it, for the check after a take-up.
  sites::Site before_;
  sites::SiteRecord* entry_record_ = nullptr;  // a DOS form's data buffer
  std::optional<tk::FieldFullReport> full_;
  bool offer_declined_ = false;
  PastedText paste_;
};

}  // namespace

void RunEntryForm(ui::UiContext& ui, sites::SiteState& state, const EntryRequest& request) {
  EntryFormRun run(ui, state, request);
  run.Run();
}

}  // namespace view
