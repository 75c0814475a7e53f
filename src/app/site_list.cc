#include "app/site_list.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "app/password_report_window.h"
#include "listing/output_forms.h"
#include "sites/data_file.h"
#include "sites/site_table.h"
#include "toolkit/screen/events.h"
#include "toolkit/screen/keys.h"
#include "ui/commands.h"
#include "ui/message_window.h"
#include "ui/resources.h"
#include "view/delete_sites.h"
#include "view/entry_form.h"
#include "view/follow_data_file.h"
#include "view/record_view.h"
#include "view/site_actions.h"

namespace app {

namespace {

constexpr int kList = kSiteListControl;

bool IsLong(const Program& program) {
  return sites::LayoutOf(program.sites) == sites::Layout::kLong;
}

void RebuildLine(Program& program, int n) {
  sites::SiteState& s = program.sites;
  if (IsLong(program)) {
    sites::Site site(sites::Layout::kLong);
    if (!sites::ReadSite(s, n, &site)) return;
    s.list_lines.Set(n, site);
    FoldIntoFilter(program, n, site);
    return;
  }
  sites::ReadRecord(s, n);
  s.list_lines.Set(n, s.record_buffer);
  FoldIntoFilter(program, n, s.record_buffer.bytes);
}

// After the table or a site changed: the filter over the table as it now
// is, the list bound to the lines it shows, the bar placed by `select`,
// then the window drawn again with its filter row and the list focused.
void ShowChangedList(Program& program, tk::Form& w, const std::function<void()>& select = {}) {
  RefilterAfterChange(program);
  BindSiteLines(program, w);
  if (select) select();
  w.Redraw();
  ShowFilterState(program, w);
  w.Focus(kList);
}

// Closing the window, whichever way, gives the status line's keys back.
tk::EventCode CloseList(Program& program, tk::Form& w) {
  program.ui.clipboard.on_cleared = nullptr;
  CancelPrefold(program);
  program.toolkit.SetModal(nullptr);
  program.toolkit.Close(&w);
  return tk::kEvNone;
}

enum class ListCheck { kGoOn, kStop, kClosed };

// Before an operation from the list, the data file as it stands. After
// another program's table was taken up the list shows that table; an
// operation on the site at the bar then stops, since the bar may now be on
// another site, and a whole-table one goes on.
ListCheck CheckTable(Program& program, tk::Form& w, bool on_site_at_bar) {
  sites::SiteState& s = program.sites;
  switch (view::FollowDataFile(program.ui, s)) {
    case sites::TableState::kCurrent: return ListCheck::kGoOn;
    case sites::TableState::kUnusable: w.Focus(kList); return ListCheck::kStop;
    case sites::TableState::kTakenUp: break;
  }
  if (s.record_count == 0) {
    CloseList(program, w);
    return ListCheck::kClosed;
  }
  // A filter that is on stays on, over the new table.
  ShowChangedList(program, w, [&] {
    if (ListFiltered(program)) {
      const int shown = static_cast<int>(program.filtered.filter.shown().size());
      if (program.filtered.line > shown) w.SelectLine(kList, std::max(shown, 1));
    } else if (program.selection > s.record_count) {
      w.SelectLine(kList, s.record_count);
    }
  });
  return on_site_at_bar ? ListCheck::kStop : ListCheck::kGoOn;
}

void Finish(Program& program, tk::Form& w) {
  BindSiteLines(program, w);
  w.Redraw();
  w.Focus(kList);
}

void ToggleMark(Program& program, tk::Form& w) {
  sites::SiteState& s = program.sites;
  const int r = SelectedSite(program);
  if (r < 1 || r > s.record_count) return;
  s.marks.Toggle(r);
  if (s.marks.IsMarked(r)) {
    s.list_lines.SetMarked(r);
  } else {
    RebuildLine(program, r);
  }
  Finish(program, w);
}

// True when the list window was closed.
bool View(Program& program, tk::Form& w) {
  sites::SiteState& s = program.sites;
  const int r = SelectedSite(program);
  if (r < 1 || r > s.record_count) return false;
  program.current_record = static_cast<int16_t>(r);
  const int count_before = s.record_count;
  const int result = view::ViewRecord(program.ui, s, program.view, program.current_record);
  if (result == view::kViewMenu || s.record_count == 0) {
    CloseList(program, w);
    return true;
  }
  BuildListLines(program);
  ShowChangedList(program, w, [&] {
    if (s.record_count != count_before) {
      w.SelectLine(kList, 1);
    } else {
      SelectSite(program, w, program.current_record);
    }
  });
  return false;
}

void Edit(Program& program, tk::Form& w) {
  sites::SiteState& s = program.sites;
  const int r = SelectedSite(program);
  if (r < 1 || r > s.record_count) return;
  program.current_record = static_cast<int16_t>(r);
  view::RunEntryForm(program.ui, s, view::EntryRequest::Edit(program.current_record));
  RebuildLine(program, program.current_record);
  // The edited site may no longer hold the filter's text, or now hold it.
  ShowChangedList(program, w, [&] { SelectSite(program, w, program.current_record); });
}

// The list made again from the table, which may have changed in any way.
void ShowTableAgain(Program& program, tk::Form& w) {
  BuildListLines(program);
  ShowChangedList(program, w);
}

void Add(Program& program, tk::Form& w) {
  view::RunEntryForm(program.ui, program.sites, view::EntryRequest::Add());
  BindSiteLines(program, w);
  ShowTableAgain(program, w);
}

// Marked sites the filter hides go too; the confirmation says so.
std::string DeleteSubjectInList(Program& program, int r) {
  sites::SiteState& s = program.sites;
  std::string subject = view::DeleteSubject(s, r);
  if (!ListFiltered(program) || !s.marks.AnyMarked()) return subject;
  int hidden = 0;
  for (int n = 1; n <= s.record_count; ++n)
    if (s.marks.IsMarked(n) && program.filtered.filter.LineOfRecord(n) == 0) ++hidden;
  if (hidden > 0) subject += ", " + std::to_string(hidden) + " not in the list";
  return subject;
}

bool Delete(Program& program, tk::Form& w) {
  sites::SiteState& s = program.sites;
  const int r = SelectedSite(program);
  // An empty filtered list has no site to delete; marks may still decide.
  if (r < 1 && !s.marks.AnyMarked()) return false;
  if (view::ConfirmDelete(program.ui, DeleteSubjectInList(program, r)) != 0) {
    w.Focus(kList);
    return false;
  }
  const bool marked = s.marks.AnyMarked();
  view::DeleteProgress progress(program.ui, s, r);
  view::DeleteRecords(program.ui, s, marked ? 0 : r);
  if (s.record_count == 0) {
    progress.Close();
    CloseList(program, w);
    return true;
  }
  w.BindList(kList, &program.list_source, &program.selection);
  BuildListLines(program);
  ShowChangedList(program, w, [&] {
    if (ListFiltered(program)) {
      // The site that moved into the deleted one's number, if it is shown.
      SelectSite(program, w, r);
    } else if (s.record_count < r) {
      w.SelectLine(kList, r - 1);
    }
    if (marked) w.SelectLine(kList, 1);
  });
  progress.Close();
  w.Focus(kList);
  return false;
}

// R: the password report of the marked sites or of all; true when the list
// closed with it.
bool Report(Program& program, tk::Form& w) {
  if (RunPasswordReport(program)) {
    CloseList(program, w);
    return true;
  }
  // Sites may have been edited or deleted from the report.
  ShowTableAgain(program, w);
  return false;
}

// The keys of the list that are no button: copy, open and filter.
void OnLetterKey(Program& program, tk::Form& w, int key) {
  if (key == '/') {
    RunFilterLine(program, w);
    return;
  }

  const int r = SelectedSite(program);
  if (r < 1 || r > program.sites.record_count) return;
  const auto field = view::CopiedFieldOfKey(key);
  if (!field && key != 'O' && key != 'o') return;
  // A DOS site goes through the record buffer, which it is left in as
  // before; a long site is read as itself, whole.
  sites::Site site(sites::Layout::kLong);
  if (IsLong(program)) {
    if (!sites::ReadSite(program.sites, r, &site)) return;
  } else {
    sites::ReadRecord(program.sites, r);
  }
  if (field) {
    const std::string notice =
        IsLong(program)
            ? view::CopySiteField(program.ui, program.sites, site, *field)
            : view::CopySiteField(program.ui, program.sites, program.sites.record_buffer, *field);
    w.Write(kListNoticeRow, 1, std::string(static_cast<size_t>(w.cols()), ' '));
    w.WriteCentred(kListNoticeRow, notice);
    return;
  }
  if (IsLong(program)) {
    view::OpenSiteAddress(program.ui, site);
  } else {
    view::OpenSiteAddress(program.ui, program.sites.record_buffer);
  }
  w.Focus(kList);
}

}  // namespace

void BuildListLines(Program& program) {
  sites::SiteState& s = program.sites;
  // Lines are made as the list draws them (sites::ListLines), so a table of
  // any size opens at once. Building them all used to leave the last site in
  // the record buffer, and it still does.
  s.list_lines.Forget(s.record_count);
  // A long file's sites never pass through the record buffer.
  if (s.record_count > 0 && !IsLong(program)) sites::ReadRecord(s, s.record_count);
  // The table may have changed under the filter too; it reads it again
  // when it is next used.
  program.filtered.loaded = false;
}

tk::Form* OpenSiteList(Program& program) {
  sites::SiteState& s = program.sites;
  if (s.record_count == 0) {
    ui::ShowMessage(program.ui, 4, 40, "Notice", 2, "There are no sites in the database");
    return nullptr;
  }
  tk::FormSpec spec = ui::LoadFormSpec(program.ui, ui::kFormRecordView, "recordview");
  spec.rows = std::min(spec.rows, 22);
  spec.cols = std::min(spec.cols, 80);
  tk::Form* form = program.toolkit.Open(std::make_unique<tk::Form>(spec));
  ResetFilter(program);
  StartPrefold(program);
  BuildListLines(program);
  form->BindList(kList, &program.list_source, &program.selection);
  form->SetCallback([&program](tk::Window& w, const tk::Event& event) {
    return SiteListCallback(program, static_cast<tk::Form&>(w), event);
  });
  form->Centre();
  form->Redraw();
  form->Focus(kList);
  // A copy from the list says when it will be cleared; the list then says
  // that it was.
  program.ui.clipboard.on_cleared = [&program, form] {
    if (!program.toolkit.IsOpen(form)) return;
    form->Write(kListNoticeRow, 1, std::string(static_cast<size_t>(form->cols()), ' '));
    form->WriteCentred(kListNoticeRow, view::kClipboardCleared);
  };
  program.toolkit.SetModal(form);
  return form;
}

tk::EventCode SiteListCallback(Program& program, tk::Form& w, const tk::Event& event) {
  const tk::EventCode code = event.code;
  const bool chosen =
      code == tk::kEvListChoose &&
      (event.key == tk::kKeySpace || event.key == tk::kKeyEnter || event.clicks == 2);
  const bool on_site_at_bar = chosen || code == ui::kCmdListMark || code == ui::kCmdListView ||
                              code == ui::kCmdListEdit || code == tk::kEvDel ||
                              code == ui::kCmdListDelete;
  const bool on_table = code == tk::kEvIns || code == ui::kCmdListAdd || code == ui::kCmdListPrint;
  if (on_site_at_bar || on_table) {
    switch (CheckTable(program, w, on_site_at_bar)) {
      case ListCheck::kGoOn: break;
      case ListCheck::kStop: return code;
      case ListCheck::kClosed: return tk::kEvNone;
    }
  }
  switch (code) {
    case tk::kEvAccept:
    case tk::kEvCancel: return CloseList(program, w);
    case tk::kEvActivated:
    case tk::kEvDeactivated:
    case tk::kEvClosing:
    case tk::kEvHidden:
      program.toolkit.SetModal(&w);
      program.toolkit.BringToFront(&w);
      return code;
    case tk::kEvListChoose:
      if (event.key == tk::kKeySpace) {
        ToggleMark(program, w);
      } else if (event.key == tk::kKeyEnter || event.clicks == 2) {
        return View(program, w) ? tk::kEvNone : code;
      }
      return code;
    case ui::kCmdListMark: ToggleMark(program, w); return code;
    case ui::kCmdListView: return View(program, w) ? tk::kEvNone : code;
    case ui::kCmdListEdit: Edit(program, w); return code;
    case tk::kEvIns:
    case ui::kCmdListAdd: Add(program, w); return code;
    case tk::kEvDel:
    case ui::kCmdListDelete: return Delete(program, w) ? tk::kEvNone : code;
    case tk::kEvIgnored:
      if (event.key == 'R' || event.key == 'r') return Report(program, w) ? tk::kEvNone : code;
      OnLetterKey(program, w, event.key);
      return code;
    case ui::kCmdListPrint:
      listing::RunPrintForm(program.ui, program.sites, program.listing);
      w.Focus(kList);
      return code;
    default: return code;
  }
}

}  // namespace app
