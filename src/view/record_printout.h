// The single-record printout of the record view: the six fields of the site
// on screen under their labels, as many copies as the print settings ask,
// on a printer port or into a file.
#pragma once

#include <memory_resource>
#include <string>

#include "platform/printer.h"
#include "platform/record_file.h"
#include "platform/status.h"
#include "platform/text_form.h"
#include "sites/site.h"
#include "sites/site_record.h"
#include "toolkit/dialogs/print_dialog.h"

namespace view {

// One copy: 5 empty lines before it for a printer, 1 for a file, then the
// eleven lines of labels (20 columns each) and fields, blank lines between
// them, every line ending in CR LF. No form feed: the printer's operator
// tears the page. A DOS site's fields stand at their full widths in code
// page 437; a long site's in UTF-8, each cut where the 80-column line ends
// (by the columns its characters take, a wide one two, and only between
// whole characters).
std::string RecordPrintout(const sites::Site& shown, bool to_printer);
// A DOS record prints as its site.
std::string RecordPrintout(const sites::SiteRecord& shown, bool to_printer);

// The output file name of the settings without trailing spaces and NULs (the
// zeroed record of a fresh run holds NULs), as the file system spells it;
// empty means the printer port.
std::string PrintoutFileName(const tk::PrintSettings& settings);

// Opens the target of the settings (the port "LPTn:" when the file name is
// empty, else that file, appended to when the append flag is 1 and replaced
// otherwise) through the program's output path, which never writes the open
// `data_file` (may be null), and writes the copies. Copies 0 still opens it,
// so a replaced file is emptied. A port outside 1..3 cannot be opened:
// nothing is printed. A file gets the copies in `file_form` (the TextFiles
// setting); a printer always the DOS form. A long site's printout is UTF-8
// in either form, its lines ending as the form says. The status says what failed, for
// the caller to show. The printout's text and buffers take their memory
// from `memory` (the site memory) and are wiped.
platform::Status PrintRecord(const tk::PrintSettings& settings, const sites::Site& shown,
                             const platform::RecordStore* data_file,
                             const platform::PrinterRoutes& routes = platform::PrinterRoutes(),
                             platform::TextForm file_form = platform::TextForm::kDos,
                             std::pmr::memory_resource* memory = std::pmr::new_delete_resource());
platform::Status PrintRecord(const tk::PrintSettings& settings, const sites::SiteRecord& shown,
                             const platform::RecordStore* data_file,
                             const platform::PrinterRoutes& routes = platform::PrinterRoutes(),
                             platform::TextForm file_form = platform::TextForm::kDos,
                             std::pmr::memory_resource* memory = std::pmr::new_delete_resource());

}  // namespace view
