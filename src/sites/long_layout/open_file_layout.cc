#include "sites/long_layout/open_file_layout.h"

#include <cerrno>
#include <span>
#include <utility>

#include "platform/cp437.h"
#include "platform/secure_memory.h"
#include "sites/backup.h"
#include "sites/data_file.h"
#include "sites/long_layout/layout_conversion.h"
#include "sites/long_layout/long_table.h"
#include "sites/site_table.h"
#include "sites/table_block.h"

namespace sites {

namespace {

// The DOS records of the open file as long sites, in their order.
platform::Status ReadAsLong(SiteState& state, LongTable* table) {
  SiteBytes records(&state.site_memory);
  platform::Status read = ReadTable(state, records);
  if (read.ok()) {
    read = DosTableToLong(records, NowForSites(),
                          platform::FileNameForDisplay(state.data_file_name), table);
  }
  platform::WipeMemory(records.data(), records.size());
  return read;
}

}  // namespace

platform::Status TurnOpenFileLong(SiteState& state, std::string* kept_copy) {
  const std::string shown = platform::FileNameForDisplay(state.data_file_name);
  if (state.layout == Layout::kLong) {
    return platform::Status::Failure(platform::ErrorKind::kRefused, EINVAL,
                                     shown + ": is in the long-field layout already");
  }
  // A record the entry form has just appended is counted only now.
  if (platform::Status reopened = ReopenDataFile(state); !reopened.ok()) return reopened;
  // Neither the copy nor the new file may be made of another program's table.
  bool changed = false;
  if (platform::Status checked = CheckDataFile(state, &changed); !checked.ok()) return checked;
  if (changed) {
    return platform::Status::Failure(
        platform::ErrorKind::kReplaced, ESTALE,
        "another program changed " + shown + " meanwhile; nothing was written");
  }

  LongTable table;
  if (platform::Status read = ReadAsLong(state, &table); !read.ok()) return read;
  // An empty file has nothing to keep.
  std::string where;
  platform::Status kept;
  if (state.data_file->Length() > 0) kept = KeepRecoveryCopy(state, &where);
  if (!kept.ok()) {
    for (LongSite& site : table.sites) {
      for (std::string& text : site.fields) platform::WipeString(text);
    }
    // A copy whose folder could not be flushed may not outlive a crash: no
    // turn then either, and the caller must not take the status for one.
    if (kept.kind() == platform::ErrorKind::kNotDurable) {
      return platform::Status::Failure(platform::ErrorKind::kSystem, kept.code(), kept.message());
    }
    return kept;
  }
  if (kept_copy) *kept_copy = where;

  // The rewrite counts the new table as long; should it fail, the state goes
  // back to the DOS file it still holds, marks and all.
  const MarkTable marks = state.marks;
  ForgetLongTable(state);
  state.layout = Layout::kLong;
  platform::Status rewritten = RewriteLongTable(state, std::move(table));
  if (!rewritten.ok() && rewritten.kind() != platform::ErrorKind::kNotDurable) {
    ForgetLongTable(state);
    state.layout = Layout::kDos;
    platform::IgnoreError(ReopenDataFile(state), "the count of the DOS table, which stays");
    state.marks = marks;
    return rewritten;
  }
  state.marks = marks;
  state.RebuildListLines();
  return rewritten;
}

Layout LayoutForNewFile(const settings::SettingsFiles& files) {
  std::string word;
  for (const char c : settings::ReadSetting(files, "General", "Layout")) {
    if (c != ' ') word.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return word == "long" ? Layout::kLong : Layout::kDos;
}

platform::Status LayOutNewFile(SiteState& state) {
  if (LayoutForNewFile(state.settings_files) != Layout::kLong) return {};
  ForgetLongTable(state);
  state.layout = Layout::kLong;
  platform::Status written = RewriteLongTable(state, LongTable());
  if (!written.ok() && written.kind() != platform::ErrorKind::kNotDurable) {
    state.layout = Layout::kDos;
    platform::IgnoreError(ReopenDataFile(state), "the count of the empty file, which stays");
  }
  return written;
}

}  // namespace sites
