// The program's state about the site table, all of it living for the whole
// run: the data file (kept open and locked), the record count, the mark
// table, the list-line table and the record buffer. One object, passed by
// reference; the data file stays the only store of sites. What one screen
// hands another travels in parameters and results, not here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/record_file.h"
#include "platform/record_store.h"
#include "platform/site_memory.h"
#include "settings/settings_file.h"
#include "sites/generator/password_generator.h"
#include "sites/list_lines.h"
#include "sites/long_layout/held_long_table.h"
#include "sites/long_layout/long_table.h"
#include "sites/site.h"
#include "sites/site_record.h"

namespace sites {

// The most records a table can hold: the record count is a 16-bit value.
inline constexpr int kMaxRecords = 32767;

struct SiteState {
  // Where the text of sites is kept (see site_memory.h): first, so that it
  // outlives every container that takes from it. Locked and wiped while the
  // data file is encrypted.
  platform::SiteMemory site_memory;

  // As the system spells it (from the command line, the settings or the file
  // dialog): shown through platform::FileNameForDisplay, opened as it is.
  std::string data_file_name = "LINKVLT.DAT";
  // Read afresh at each use of a setting: the user's own first.
  settings::SettingsFiles settings_files;

  // The open data file: a plain RecordFile, or a SealedFile put in place by
  // the program shell once its passphrase opened it. Never null.
  std::unique_ptr<platform::RecordStore> data_file = std::make_unique<platform::RecordFile>();
  // Which layout the open file is in (site.h). A long-field file is held
  // whole in long_table, read at its open or take-up and changed only
  // through site_table.h; a DOS file's sites stay in the file.
  Layout layout = Layout::kDos;
  HeldLongTable long_table{&site_memory};
  int16_t record_count = 0;
  MarkTable marks;
  // Line n is the site list's line of record n, made when first drawn.
  ListLines list_lines{data_file, marks, &site_memory, layout, long_table};

  // The site last read or saved. It outlives each operation because later
  // screens can show what it holds: a read that fails leaves it as it was,
  // and a search or a backup leaves the last site it read.
  SiteRecord record_buffer;
  // The password generator's choices, kept between uses as a form's data
  // buffer is.
  GeneratorOptions generator;

  // Writes the status line's site count again; set by the program shell,
  // called whenever an operation changed the number of sites.
  std::function<void()> show_site_count;
  void ShowSiteCount() const {
    if (show_site_count) show_site_count();
  }
  // Shows a notice for the user (a "Notice" window), set by the program
  // shell: what the data layer must tell, such as what a rewrite could not
  // keep of the file.
  std::function<void(const std::string&)> show_notice;
  void Notice(const std::string& text) const {
    if (show_notice) show_notice(text);
  }
  // Told once per run: a rewrite could not keep the file's owner or group.
  bool told_not_kept = false;
  // How many times another program's table was taken up (FollowDataFile),
  // so that the shell can look for new conflict copies after each.
  uint64_t take_ups = 0;

  // The list-line table anew, for a table taken up from another program:
  // each line is made again from the data file when the list draws it.
  void RebuildListLines() { list_lines.Forget(record_count); }
};

}  // namespace sites
