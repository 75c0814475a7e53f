#include "toolkit/dialogs/file_dialog.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/byte_field.h"
#include "platform/cp437.h"
#include "platform/directory.h"
#include "toolkit/controls/form.h"
#include "toolkit/resource/resource.h"
#include "toolkit/scoped_window.h"
#include "toolkit/screen/events.h"

namespace tk {

namespace {

constexpr int kNameId = 1;
constexpr int kListId = 2;
constexpr int kOpenId = 3;
constexpr int kCancelId = 4;
// Room for a long path typed by hand; the field scrolls.
constexpr size_t kNameBytes = 255;
// Interior rows above the list: Name, a blank row, the folder line.
constexpr int kListRow = 4;
constexpr int kButtonWidth = 10;

bool HasWildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string();
  const size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

FormSpec DialogSpec(std::string_view title, const FileDialogSettings& s) {
  FormSpec spec;
  spec.name = "filedialog";
  spec.rows = std::max(s.rows, kListRow + 4);
  spec.cols = std::max(s.cols, 2 + 2 + 12 + kButtonWidth + 2);
  spec.title = std::string(title);
  spec.text_attr = s.text_attr;
  spec.frame_attr = s.frame_attr;
  spec.title_attr = s.title_attr;
  spec.field_attr = s.field_attr;
  spec.focus_attr = s.focus_attr;
  spec.button_attr = s.button_attr;
  spec.hot_attr = s.hot_attr;
  spec.data_size = static_cast<int>(kNameBytes);
  const int rows = spec.rows - 2;
  const int cols = spec.cols - 2;
  const int button_col = cols - kButtonWidth;

  ControlSpec label;
  label.kind = ControlKind::kStaticText;
  label.row = 1;
  label.col = 2;
  label.caption = "Name:";
  spec.controls.push_back(label);

  ControlSpec name;
  name.kind = ControlKind::kTextField;
  name.id = kNameId;
  name.row = 1;
  name.col = 8;
  name.width = cols - name.col;
  name.offset = 0;
  name.length = static_cast<int>(kNameBytes);
  spec.controls.push_back(name);

  ControlSpec list;
  list.kind = ControlKind::kList;
  list.id = kListId;
  list.row = kListRow;
  list.col = 2;
  list.width = button_col - 2 - list.col;
  list.height = rows - kListRow;
  spec.controls.push_back(list);

  ControlSpec open;
  open.kind = ControlKind::kButton;
  open.id = kOpenId;
  open.row = kListRow;
  open.col = button_col;
  open.width = kButtonWidth;
  open.caption = "~O~pen";
  open.command = kEvAccept;
  spec.controls.push_back(open);

  ControlSpec cancel = open;
  cancel.id = kCancelId;
  cancel.row = kListRow + 2;
  cancel.caption = "~C~ancel";
  cancel.command = kEvCancel;
  spec.controls.push_back(cancel);
  return spec;
}

class FileDialog {
 public:
  FileDialog(Toolkit& toolkit, std::string_view mask, const FileDialogSettings& settings)
      : toolkit_(toolkit), settings_(settings), mask_(mask) {}

  std::string Run(std::string_view title) {
    form_ = toolkit_.Open(std::make_unique<Form>(DialogSpec(title, settings_)));
    ScopedWindow scoped(toolkit_, form_, ScopedWindow::Modality::kModal);
    // Modal, so that the status line's hot keys are off while it runs.
    toolkit_.SetModal(form_);
    form_->Centre();
    form_->BindData(name_);
    const std::string here = platform::CurrentDirectory();
    if (!EnterFolder(platform::AbsolutePath(here.empty() ? "." : here))) ShowEntries();
    SetName(mask_);
    form_->Focus(kNameId);

    for (;;) {
      std::optional<std::string> answer;
      switch (toolkit_.WaitEvent().code) {
        case kEvCancel: return std::string();
        case kEvAccept: answer = ActOnName(Trimmed(NameText())); break;
        case kEvListChoose: answer = ActOnEntry(); break;
        case kEvListMove: NameFromSelection(); break;
        default: break;
      }
      if (answer) return *answer;
    }
  }

 private:
  std::string NameText() const { return std::string(platform::BytesAsText(name_)); }

  // Whatever is put in the field stops standing for an entry of the list.
  void SetName(std::string_view text) {
    offered_.reset();
    name_.fill(' ');
    std::copy_n(text.begin(), std::min(text.size(), name_.size()), name_.begin());
    form_->Redraw();
  }

  std::string Resolve(std::string_view name) const {
    return platform::AbsolutePath(platform::JoinPath(folder_, name));
  }

  // Lists `path` and shows it; false (nothing changes) when it is no folder
  // that can be read.
  bool EnterFolder(const std::string& path) {
    std::vector<platform::DirEntry> entries;
    if (!platform::ListDirectory(path, &entries).ok()) return false;
    folder_ = path;
    all_ = std::move(entries);
    ShowEntries();
    return true;
  }

  void ShowEntries() {
    shown_.clear();
    for (const platform::DirEntry& e : all_)
      if (e.is_directory || platform::MatchesMask(e.shown, mask_)) shown_.push_back(e);
    lines_.assign(1, std::string());  // entry 0 is never shown
    for (const platform::DirEntry& e : shown_) lines_.push_back(ShownName(e));
    selection_ = 1;
    form_->BindList(kListId, &lines_, &selection_);
    WriteFolderLine();
  }

  // "/home/ann/*.DAT"; a path too long for the line keeps its end.
  void WriteFolderLine() {
    const int width = form_->cols() - 2;
    std::string text = platform::JoinPath(platform::FileNameForDisplay(folder_), mask_);
    if (static_cast<int>(text.size()) > width) {
      text = "..." + text.substr(text.size() - static_cast<size_t>(std::max(width - 3, 0)));
    }
    form_->Write(kListRow - 1, 1, std::string(static_cast<size_t>(form_->cols()), ' '));
    form_->Write(kListRow - 1, 2, text, settings_.folder_attr);
  }

  std::optional<std::string> ActOnName(const std::string& typed) {
    if (typed.empty()) return std::nullopt;
    // The name the bar put there stands for that entry: its shown form may
    // hold '?' for characters CP437 lacks, and must not be taken as a mask.
    if (offered_ && typed == Trimmed(ShownName(*offered_))) {
      const platform::DirEntry entry = *offered_;
      if (entry.is_directory && EnterFolder(Resolve(entry.name))) {
        RestartName();
        return std::nullopt;
      }
      return ActOn(entry);
    }
    const std::string& name = typed;
    if (HasWildcards(name)) {
      const size_t slash = name.rfind('/');
      if (slash != std::string::npos) {
        const std::string dir = slash == 0 ? std::string("/") : name.substr(0, slash);
        if (!EnterFolder(Resolve(platform::FileNameFromForm(dir)))) return std::nullopt;
      }
      const std::string mask = slash == std::string::npos ? name : name.substr(slash + 1);
      if (!mask.empty()) mask_ = mask;
      ShowEntries();
      RestartName();
      return std::nullopt;
    }
    const std::string path = Resolve(platform::FileNameFromForm(name));
    if (EnterFolder(path)) {
      RestartName();
      return std::nullopt;
    }
    return Answer(path);
  }

  // The mask back in the Name field, ready to be typed over like a field
  // that has just received the focus.
  void RestartName() {
    SetName(mask_);
    form_->Focus(kNameId);
  }

  const platform::DirEntry* SelectedEntry() const {
    if (selection_ < 1 || selection_ > static_cast<int>(shown_.size())) return nullptr;
    return &shown_[static_cast<size_t>(selection_ - 1)];
  }

  std::optional<std::string> ActOnEntry() {
    const platform::DirEntry* entry = SelectedEntry();
    if (!entry) return std::nullopt;
    return ActOn(*entry);
  }

  // A file is the answer; a folder is entered. The entry may be one of the
  // folder's, which entering another folder replaces: it is not used after.
  std::optional<std::string> ActOn(const platform::DirEntry& entry) {
    if (!entry.is_directory) return Answer(Resolve(entry.name));
    if (EnterFolder(Resolve(entry.name))) SetName(mask_);
    return std::nullopt;
  }

  static std::string ShownName(const platform::DirEntry& e) {
    return e.is_directory ? e.shown + "/" : e.shown;
  }

  void NameFromSelection() {
    if (const platform::DirEntry* entry = SelectedEntry()) {
      SetName(ShownName(*entry));
      offered_ = *entry;
    }
  }

  // Relative to the current folder when the file lies inside it: callers
  // show the name as they were given it, and the short form reads better.
  static std::string Answer(const std::string& path) {
    const std::string here = platform::CurrentDirectory();
    if (here.empty()) return path;
    std::string prefix = platform::AbsolutePath(here);
    if (prefix.back() != '/') prefix += '/';
    if (path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0)
      return path.substr(prefix.size());
    return path;
  }

  Toolkit& toolkit_;
  const FileDialogSettings& settings_;
  std::string mask_;
  std::string folder_;
  Form* form_ = nullptr;
  std::array<uint8_t, kNameBytes> name_ = platform::BlankBytes<kNameBytes>();
  std::vector<platform::DirEntry> all_;    // the folder, as listed
  std::vector<platform::DirEntry> shown_;  // folders and matching files
  // The entry whose name the bar put in the Name field, while it is there.
  std::optional<platform::DirEntry> offered_;
  std::vector<std::string> lines_;  // shown_ as the list shows it, from entry 1
  int16_t selection_ = 1;
};

}  // namespace

std::string RunFileOpenDialog(Toolkit& toolkit, std::string_view title, std::string_view mask,
                              const FileDialogSettings& settings) {
  FileDialog dialog(toolkit, mask, settings);
  return dialog.Run(title);
}

}  // namespace tk
