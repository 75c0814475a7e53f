#include "app/command_loop.h"

#include "app/conflict_copy_offer.h"
#include "app/find_menu.h"
#include "app/list_sites.h"
#include "app/open_data_file.h"
#include "app/sort_sites.h"
#include "app/status_items.h"
#include "app/unmark_all.h"
#include "listing/exchange/export_command.h"
#include "listing/exchange/import_command.h"
#include "listing/output_forms.h"
#include "toolkit/screen/events.h"
#include "ui/commands.h"
#include "view/entry_form.h"
#include "view/go_to_record.h"
#include "view/replaced_file_notices.h"

namespace app {

namespace {

// The commands that read the whole table or change it: each works on the
// data file as it stands, even when another program replaced it meanwhile.
bool UsesTheTable(int code) {
  switch (code) {
    case ui::kCmdAddSite:
    case ui::kCmdListSites:
    case ui::kCmdGoToRecord:
    case ui::kCmdPrint:
    case ui::kCmdImport:
    case ui::kCmdSort:
    case ui::kCmdExport: return true;
    default: return false;
  }
}

}  // namespace

void CommandLoop(Program& program) {
  ui::UiContext& ui = program.ui;
  sites::SiteState& s = program.sites;
  for (;;) {
    const tk::Event event = program.toolkit.WaitEvent();
    const int code = event.code;
    if (UsesTheTable(code) && view::FollowWithNotices(ui, s) == sites::TableState::kUnusable) {
      continue;
    }
    switch (code) {
      case tk::kEvHelp: ui::ShowContextHelp(ui, event); break;
      case ui::kCmdAddSite: view::RunEntryForm(ui, s, view::EntryRequest::Add()); break;
      case ui::kCmdListSites: ListSites(program); break;
      case ui::kCmdFind: OpenFindMenu(ui, s, program.view); break;
      case ui::kCmdGoToRecord:
        view::GoToRecord(ui, s, program.view);
        ShowSiteCountItem(program.toolkit, s);
        break;
      case ui::kCmdHelpIndex: ui::ShowHelp(ui, ui::kHelpIndexTopic); break;
      case ui::kCmdExit: throw ExitRequested{};
      case ui::kCmdPrint: listing::RunPrintForm(ui, s, program.listing); break;
      case ui::kCmdUnmarkAll: UnmarkAll(ui, s); break;
      case ui::kCmdImport: listing::RunImportCommand(ui, s); break;
      case ui::kCmdSort: RunSortCommand(ui, s); break;
      case ui::kCmdExport: listing::RunExportCommand(ui, s, program.listing); break;
      case ui::kCmdOpenDataFile: {
        const std::string was = s.data_file_name;
        if (!OpenOtherDataFile(program)) return;
        if (s.data_file_name != was) {
          program.copies_declined.clear();
          OfferConflictCopies(program);
        }
        break;
      }
      default: break;  // Esc, the window menu's 203 and the other windows' commands
    }
    OfferConflictCopiesAfterTakeUp(program);
  }
}

}  // namespace app
