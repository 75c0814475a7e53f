#include "app/site_list.h"

#include <algorithm>
#include <memory>

#include "listing/output_forms.h"
#include "sites/data_file.h"
#include "sites/deletion.h"
#include "sites/entry_form.h"
#include "toolkit/events.h"
#include "toolkit/keys.h"
#include "ui/commands.h"
#include "ui/message_window.h"
#include "ui/resources.h"
#include "view/record_view.h"

namespace app {

namespace {

constexpr int kList = 1;  // the list control of the form
void RebuildLine(Program& program, int n) {
  sites::SiteState& s = program.sites;
  sites::ReadRecord(s, n);
  s.list_lines.Set(n, sites::ListLine(s.record_buffer, n, s.marks.IsMarked(n)));
}

// Closing the window, whichever way, gives the status line's keys back.
int CloseList(Program& program, tk::Form& w) {
  program.toolkit.SetModal(nullptr);
  program.toolkit.Close(&w);
  return tk::kEvNone;
}

void Finish(Program& program, tk::Form& w) {
  w.BindList(kList, &program.sites.list_lines, &program.selection);
  w.Redraw();
  w.Focus(kList);
}

void ToggleMark(Program& program, tk::Form& w) {
  sites::SiteState& s = program.sites;
  const int r = program.selection;
  if (r < 1 || r > s.record_count) return;
  s.marks.Toggle(r);
  if (s.marks.IsMarked(r)) {
    s.list_lines.Set(r, sites::MarkedListLine(s.list_lines.Line(r)));
  } else {
    RebuildLine(program, r);
  }
  Finish(program, w);
}

// True when the list window was closed.
bool View(Program& program, tk::Form& w) {
  sites::SiteState& s = program.sites;
  if (program.selection < 1 || program.selection > s.record_count) return false;
  program.current_record = program.selection;
  const int count_before = s.record_count;
  const int result = view::ViewRecord(program.ui, s, program.view, program.current_record);
  if (result == view::kViewMenu || s.record_count == 0) {
    CloseList(program, w);
    return true;
  }
  BuildListLines(program);
  w.BindList(kList, &s.list_lines, &program.selection);
  w.SelectLine(kList, s.record_count != count_before ? 1 : program.current_record);
  w.Redraw();
  w.Focus(kList);
  return false;
}

void Edit(Program& program, tk::Form& w) {
  sites::SiteState& s = program.sites;
  if (program.selection < 1 || program.selection > s.record_count) return;
  program.current_record = program.selection;
  sites::RunEntryForm(program.ui, s, sites::EntryRequest::Edit(program.current_record));
  w.BindList(kList, &s.list_lines, &program.selection);
  RebuildLine(program, program.current_record);
  w.Redraw();
  w.Focus(kList);
}

void Add(Program& program, tk::Form& w) {
  sites::RunEntryForm(program.ui, program.sites, sites::EntryRequest::Add());
  w.BindList(kList, &program.sites.list_lines, &program.selection);
  BuildListLines(program);
  w.Redraw();
  w.Focus(kList);
}

bool Delete(Program& program, tk::Form& w) {
  sites::SiteState& s = program.sites;
  if (sites::ConfirmDelete(program.ui) != 0) {
    w.Focus(kList);
    return false;
  }
  const int r = program.selection;
  const bool marked = s.marks.AnyMarked();
  sites::DeleteProgress progress(program.ui, s, r);
  sites::DeleteRecords(program.ui, s, marked ? 0 : r);
  if (s.record_count == 0) {
    progress.Close();
    CloseList(program, w);
    return true;
  }
  w.BindList(kList, &s.list_lines, &program.selection);
  BuildListLines(program);
  if (s.record_count < r) w.SelectLine(kList, r - 1);
  if (marked) w.SelectLine(kList, 1);
  w.Redraw();
  progress.Close();
  w.Focus(kList);
  return false;
}

}  // namespace

void BuildListLines(Program& program) {
  sites::SiteState& s = program.sites;
  // Lines are made as the list draws them (sites::ListLines), so a table of
  // any size opens at once. Building them all used to leave the last site in
  // the record buffer, and it still does.
  s.list_lines.Forget(s.record_count);
  if (s.record_count > 0) sites::ReadRecord(s, s.record_count);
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
  BuildListLines(program);
  form->BindList(kList, &s.list_lines, &program.selection);
  form->SetCallback([&program](tk::Window& w, const tk::Event& event) {
    return SiteListCallback(program, static_cast<tk::Form&>(w), event);
  });
  form->Centre();
  form->Redraw();
  form->Focus(kList);
  program.toolkit.SetModal(form);
  return form;
}

int SiteListCallback(Program& program, tk::Form& w, const tk::Event& event) {
  const int code = event.code;
  switch (code) {
    case tk::kEvAccept:
    case tk::kEvCancel:
      return CloseList(program, w);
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
    case ui::kCmdListMark:
      ToggleMark(program, w);
      return code;
    case ui::kCmdListView:
      return View(program, w) ? tk::kEvNone : code;
    case ui::kCmdListEdit:
      Edit(program, w);
      return code;
    case tk::kEvIns:
    case ui::kCmdListAdd:
      Add(program, w);
      return code;
    case tk::kEvDel:
    case ui::kCmdListDelete:
      return Delete(program, w) ? tk::kEvNone : code;
    case ui::kCmdListPrint:
      listing::RunPrintForm(program.ui, program.sites, program.listing);
      w.Focus(kList);
      return code;
    default:
      return code;
  }
}

}  // namespace app
