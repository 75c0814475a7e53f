#include "view/site_list.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "sites/data_file.h"
#include "sites/site_table.h"
#include "toolkit/screen/events.h"
#include "toolkit/screen/keys.h"
#include "ui/commands.h"
#include "ui/message_window.h"
#include "ui/resources.h"
#include "view/delete_sites.h"
#include "view/entry_form.h"
#include "view/record_view.h"
#include "view/replaced_file_notices.h"
#include "view/site_actions.h"

namespace view {

namespace {

constexpr int kList = kSiteListControl;

bool IsLong(const sites::SiteState& s) { return sites::LayoutOf(s) == sites::Layout::kLong; }

void RebuildLine(sites::SiteState& s, FilteredList& filtered, int n) {
  if (IsLong(s)) {
    sites::Site site(sites::Layout::kLong);
    if (!sites::ReadSite(s, n, &site)) return;
    s.list_lines.Set(n, site);
    FoldIntoFilter(s, filtered, n, site);
    return;
  }
  sites::ReadRecord(s, n);
  s.list_lines.Set(n, s.record_buffer);
  FoldIntoFilter(s, filtered, n, s.record_buffer.bytes);
}

// What changed since the list last showed the table.
struct ListChange {
  static ListChange Table() { return {true, 0}; }
  static ListChange Site(int n) { return {false, n}; }
  // Another program's table taken up: its lines are made anew already.
  static ListChange TakenUp() { return {false, 0}; }
  bool whole_table;
  int site;
};

// After the table or a site changed: the changed lines made again, the
// filter over the table as it now is, the list bound to the lines it shows,
// the bar placed by `select`, then the window drawn again with its filter
// row and the list focused.
void ShowChangedList(const SiteList& p, tk::Form& w, ListChange change,
                     const std::function<void()>& select = {}) {
  if (change.whole_table) {
    BuildListLines(p.sites, p.list);
  } else if (change.site > 0) {
    RebuildLine(p.sites, p.list.filtered, change.site);
  }
  RefilterAfterChange(p.sites, p.list.filtered);
  BindSiteLines(p.list, w);
  if (select) select();
  w.Redraw();
  ShowFilterState(p.sites, p.list.filtered, w);
  w.Focus(kList);
}

// Closing the window, whichever way, gives the status line's keys back.
tk::EventCode CloseList(const SiteList& p, tk::Form& w) {
  p.ui.clipboard.on_cleared = nullptr;
  CancelPrefold(p.ui.tk, p.list.filtered);
  p.ui.tk.SetModal(nullptr);
  p.ui.tk.Close(&w);
  return tk::kEvNone;
}

enum class ListCheck { kGoOn, kStop, kClosed };

// Before an operation from the list, the data file as it stands. After
// another program's table was taken up the list shows that table; an
// operation on the site at the bar then stops, since the bar may now be on
// another site, and a whole-table one goes on.
ListCheck CheckTable(const SiteList& p, tk::Form& w, bool on_site_at_bar) {
  sites::SiteState& s = p.sites;
  switch (FollowWithNotices(p.ui, s)) {
    case sites::TableState::kCurrent: return ListCheck::kGoOn;
    case sites::TableState::kUnusable: w.Focus(kList); return ListCheck::kStop;
    case sites::TableState::kTakenUp: break;
  }
  if (s.record_count == 0) {
    CloseList(p, w);
    return ListCheck::kClosed;
  }
  // A filter that is on stays on, over the new table.
  ShowChangedList(p, w, ListChange::TakenUp(), [&] {
    if (ListFiltered(p.list)) {
      const int shown = static_cast<int>(p.list.filtered.filter.shown().size());
      if (p.list.filtered.line > shown) w.SelectLine(kList, std::max(shown, 1));
    } else if (p.list.selection > s.record_count) {
      w.SelectLine(kList, s.record_count);
    }
  });
  return on_site_at_bar ? ListCheck::kStop : ListCheck::kGoOn;
}

void ToggleMark(sites::SiteState& s, SiteListState& list, tk::Form& w) {
  const int r = SelectedSite(list);
  if (r < 1 || r > s.record_count) return;
  s.marks.Toggle(r);
  if (s.marks.IsMarked(r)) {
    s.list_lines.SetMarked(r);
  } else {
    RebuildLine(s, list.filtered, r);
  }
  BindSiteLines(list, w);
  w.Redraw();
  w.Focus(kList);
}

// True when the list window was closed.
bool View(const SiteList& p, tk::Form& w) {
  sites::SiteState& s = p.sites;
  const int r = SelectedSite(p.list);
  if (r < 1 || r > s.record_count) return false;
  p.list.current_record = static_cast<int16_t>(r);
  const int count_before = s.record_count;
  const int result = ViewRecord(p.ui, s, p.view, p.list.current_record);
  if (result == kViewMenu || s.record_count == 0) {
    CloseList(p, w);
    return true;
  }
  ShowChangedList(p, w, ListChange::Table(), [&] {
    if (s.record_count != count_before) {
      w.SelectLine(kList, 1);
    } else {
      SelectSite(p.list, w, p.list.current_record);
    }
  });
  return false;
}

void Edit(const SiteList& p, tk::Form& w) {
  const int r = SelectedSite(p.list);
  if (r < 1 || r > p.sites.record_count) return;
  p.list.current_record = static_cast<int16_t>(r);
  RunEntryForm(p.ui, p.sites, EntryRequest::Edit(p.list.current_record));
  // The edited site may no longer hold the filter's text, or now hold it.
  ShowChangedList(p, w, ListChange::Site(p.list.current_record),
                  [&] { SelectSite(p.list, w, p.list.current_record); });
}

void Add(const SiteList& p, tk::Form& w) {
  RunEntryForm(p.ui, p.sites, EntryRequest::Add());
  ShowChangedList(p, w, ListChange::Table());
}

// Marked sites the filter hides go too; the confirmation says so.
std::string DeleteSubjectInList(sites::SiteState& s, const SiteListState& list, int r) {
  std::string subject = DeleteSubject(s, r);
  if (!ListFiltered(list) || !s.marks.AnyMarked()) return subject;
  int hidden = 0;
  for (int n = 1; n <= s.record_count; ++n)
    if (s.marks.IsMarked(n) && list.filtered.filter.LineOfRecord(n) == 0) ++hidden;
  if (hidden > 0) subject += ", " + std::to_string(hidden) + " not in the list";
  return subject;
}

bool Delete(const SiteList& p, tk::Form& w) {
  sites::SiteState& s = p.sites;
  const int r = SelectedSite(p.list);
  // An empty filtered list has no site to delete; marks may still decide.
  if (r < 1 && !s.marks.AnyMarked()) return false;
  if (ConfirmDelete(p.ui, DeleteSubjectInList(s, p.list, r)) != 0) {
    w.Focus(kList);
    return false;
  }
  const bool marked = s.marks.AnyMarked();
  DeleteProgress progress(p.ui, s, r);
  DeleteRecords(p.ui, s, marked ? 0 : r);
  if (s.record_count == 0) {
    progress.Close();
    CloseList(p, w);
    return true;
  }
  ShowChangedList(p, w, ListChange::Table(), [&] {
    if (ListFiltered(p.list)) {
      // The site that moved into the deleted one's number, if it is shown.
      SelectSite(p.list, w, r);
    } else if (s.record_count < r) {
      w.SelectLine(kList, r - 1);
    }
    if (marked) w.SelectLine(kList, 1);
  });
  // The progress window stood over the list until the list was drawn.
  progress.Close();
  w.Focus(kList);
  return false;
}

// R: the password report of the marked sites or of all; true when the list
// closed with it.
bool Report(const SiteList& p, tk::Form& w) {
  if (p.actions.password_report && p.actions.password_report()) {
    CloseList(p, w);
    return true;
  }
  // Sites may have been edited or deleted from the report.
  ShowChangedList(p, w, ListChange::Table());
  return false;
}

// The keys of the list that are no button: copy, open and filter.
void OnLetterKey(const SiteList& p, tk::Form& w, int key) {
  sites::SiteState& s = p.sites;
  if (key == '/') {
    RunFilterLine(p.ui.tk, s, p.list, w);
    return;
  }

  const int r = SelectedSite(p.list);
  if (r < 1 || r > s.record_count) return;
  const auto field = CopiedFieldOfKey(key);
  if (!field && key != 'O' && key != 'o') return;
  // A DOS site goes through the record buffer, which it is left in as
  // before; a long site is read as itself, whole.
  sites::Site site(sites::Layout::kLong);
  if (IsLong(s)) {
    if (!sites::ReadSite(s, r, &site)) return;
  } else {
    sites::ReadRecord(s, r);
  }
  if (field) {
    const std::string notice = IsLong(s) ? CopySiteField(p.ui, s, site, *field)
                                         : CopySiteField(p.ui, s, s.record_buffer, *field);
    w.Write(kListNoticeRow, 1, std::string(static_cast<size_t>(w.cols()), ' '));
    w.WriteCentred(kListNoticeRow, notice);
    return;
  }
  if (IsLong(s)) {
    OpenSiteAddress(p.ui, site);
  } else {
    OpenSiteAddress(p.ui, s.record_buffer);
  }
  w.Focus(kList);
}

}  // namespace

void BuildListLines(sites::SiteState& s, SiteListState& list) {
  // Lines are made as the list draws them (sites::ListLines), so a table of
  // any size opens at once. Building them all used to leave the last site in
  // the record buffer, and it still does.
  s.list_lines.Forget(s.record_count);
  // A long file's sites never pass through the record buffer.
  if (s.record_count > 0 && !IsLong(s)) sites::ReadRecord(s, s.record_count);
  // The table may have changed under the filter too; it reads it again
  // when it is next used.
  list.filtered.loaded = false;
}

tk::Form* OpenSiteList(const SiteList& parts) {
  sites::SiteState& s = parts.sites;
  if (s.record_count == 0) {
    ui::ShowMessage(parts.ui, 4, 40, "Notice", 2, "There are no sites in the database");
    return nullptr;
  }
  tk::Toolkit& toolkit = parts.ui.tk;
  tk::FormSpec spec = ui::LoadFormSpec(parts.ui, ui::kFormRecordView, "recordview");
  spec.rows = std::min(spec.rows, 22);
  spec.cols = std::min(spec.cols, 80);
  tk::Form* form = toolkit.Open(std::make_unique<tk::Form>(spec));
  ResetFilter(parts.list.filtered);
  StartPrefold(toolkit, s, parts.list.filtered);
  BuildListLines(s, parts.list);
  form->BindList(kList, &parts.list.source, &parts.list.selection);
  form->SetCallback([parts](tk::Window& w, const tk::Event& event) {
    return SiteListCallback(parts, static_cast<tk::Form&>(w), event);
  });
  form->Centre();
  form->Redraw();
  form->Focus(kList);
  // A copy from the list says when it will be cleared; the list then says
  // that it was.
  parts.ui.clipboard.on_cleared = [&toolkit, form] {
    if (!toolkit.IsOpen(form)) return;
    form->Write(kListNoticeRow, 1, std::string(static_cast<size_t>(form->cols()), ' '));
    form->WriteCentred(kListNoticeRow, kClipboardCleared);
  };
  toolkit.SetModal(form);
  return form;
}

tk::EventCode SiteListCallback(const SiteList& p, tk::Form& w, const tk::Event& event) {
  const tk::EventCode code = event.code;
  const bool chosen =
      code == tk::kEvListChoose &&
      (event.key == tk::kKeySpace || event.key == tk::kKeyEnter || event.clicks == 2);
  const bool on_site_at_bar = chosen || code == ui::kCmdListMark || code == ui::kCmdListView ||
                              code == ui::kCmdListEdit || code == tk::kEvDel ||
                              code == ui::kCmdListDelete;
  const bool on_table = code == tk::kEvIns || code == ui::kCmdListAdd || code == ui::kCmdListPrint;
  // An action takes the filtered list as it stands once all of it is known.
  if (on_site_at_bar || on_table || (code == tk::kEvIgnored && event.key != '/'))
    CompleteFilter(p.sites, p.list.filtered, w);
  if (on_site_at_bar || on_table) {
    switch (CheckTable(p, w, on_site_at_bar)) {
      case ListCheck::kGoOn: break;
      case ListCheck::kStop: return code;
      case ListCheck::kClosed: return tk::kEvNone;
    }
  }
  switch (code) {
    case tk::kEvAccept:
    case tk::kEvCancel: return CloseList(p, w);
    case tk::kEvActivated:
    case tk::kEvDeactivated:
    case tk::kEvClosing:
    case tk::kEvHidden:
      p.ui.tk.SetModal(&w);
      p.ui.tk.BringToFront(&w);
      return code;
    case tk::kEvListChoose:
      if (event.key == tk::kKeySpace) {
        ToggleMark(p.sites, p.list, w);
      } else if (event.key == tk::kKeyEnter || event.clicks == 2) {
        return View(p, w) ? tk::kEvNone : code;
      }
      return code;
    case ui::kCmdListMark: ToggleMark(p.sites, p.list, w); return code;
    case ui::kCmdListView: return View(p, w) ? tk::kEvNone : code;
    case ui::kCmdListEdit: Edit(p, w); return code;
    case tk::kEvIns:
    case ui::kCmdListAdd: Add(p, w); return code;
    case tk::kEvDel:
    case ui::kCmdListDelete: return Delete(p, w) ? tk::kEvNone : code;
    case tk::kEvIgnored:
      if (event.key == 'R' || event.key == 'r') return Report(p, w) ? tk::kEvNone : code;
      OnLetterKey(p, w, event.key);
      return code;
    case ui::kCmdListPrint:
      if (p.actions.print) p.actions.print();
      w.Focus(kList);
      return code;
    default: return code;
  }
}

}  // namespace view
