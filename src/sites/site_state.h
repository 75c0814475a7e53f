// The program's state about the site table: the data file (kept open and
// locked for the whole run), the record count, the mark table, the list-line
// table, the record and entry buffers and the small working values the
// screens hand each other. One object, passed by reference; the data file
// stays the only store of sites.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/record_file.h"
#include "platform/record_store.h"
#include "settings/settings_file.h"
#include "sites/site_record.h"

namespace sites {

// The most records a table can hold: the record count is a 16-bit value.
inline constexpr int kMaxRecords = 32767;

enum class EntryMode { kAdd = 0, kEdit = 1 };

struct SiteState {
  std::string data_file_name = "LINKVLT.DAT";  // CP437, as typed
  // Read afresh at each use of a setting: the user's own first.
  settings::SettingsFiles settings_files;

  // The open data file: a plain RecordFile, or a SealedFile put in place by
  // the program shell once its passphrase opened it. Never null.
  std::unique_ptr<platform::RecordStore> data_file = std::make_unique<platform::RecordFile>();
  int16_t record_count = 0;
  MarkTable marks;
  // Entries 0 .. record count; entry n is the site list's line of record n.
  std::vector<std::string> list_lines;

  SiteRecord record_buffer;
  SiteRecord entry_buffer;  // the data area of the site entry form

  int16_t target_record = 0;  // the record an edit overwrites
  int choice_code = 0;        // answer of the last confirmation-style form
  EntryMode entry_mode = EntryMode::kAdd;

  // Writes the status line's site count again; set by the program shell,
  // called whenever an operation changed the number of sites.
  std::function<void()> show_site_count;
  void ShowSiteCount() const {
    if (show_site_count) show_site_count();
  }
};

}  // namespace sites
