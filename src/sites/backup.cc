#include "sites/backup.h"

#include <memory>
#include <vector>

#include "platform/output_file.h"
#include "settings/settings_file.h"
#include "sites/data_file.h"
#include "sites/table_block.h"

namespace sites {

std::string BackupFileName(const settings::SettingsFiles& files,
                           const std::string& data_file_name) {
  std::string target = settings::ReadSetting(files, "General", "Backups");
  if (target == data_file_name) target.clear();
  return target;
}

platform::Status BackupDataFile(SiteState& state) {
  const std::string target = BackupFileName(state.settings_files, state.data_file_name);
  if (target.empty()) return platform::Status();
  return CopyDataFile(state, target);
}

std::string RecoveryCopyName(const std::string& data_file_name) { return data_file_name + ".old"; }

std::string RecoveryCopyName(const SiteState& state) {
  return RecoveryCopyName(state.data_file_name);
}

platform::Status KeepRecoveryCopy(SiteState& state, std::string* where) {
  std::string target = BackupFileName(state.settings_files, state.data_file_name);
  platform::OutputOptions options;
  options.data_file = state.data_file.get();
  if (target.empty()) {
    target = RecoveryCopyName(state);
    options.follow_links = false;
  }
  platform::Status opened;
  std::unique_ptr<platform::OutputStream> out = platform::OpenOutput(target, options, &opened);
  if (!out) return opened;
  if (platform::Status copied = state.data_file->CopyFileTo(*out); !copied.ok()) return copied;
  if (platform::Status closed = out->Close(); !closed.ok()) return closed;
  if (where) *where = target;
  return platform::Status();
}

platform::Status CopyDataFile(SiteState& state, const std::string& target) {
  // A long-field file is copied as it lies, plain or sealed: its records
  // are no records, and its table in memory is the file's.
  const bool as_it_lies = state.data_file->sealed() || state.layout == Layout::kLong;
  const bool sealed = state.data_file->sealed();
  SiteBytes table(state.site_memory.TableMemory());
  if (sealed && state.layout == Layout::kDos) {
    // As from a plain file: the copy leaves the last record in the buffer.
    if (state.record_count > 0) ReadRecord(state, state.record_count);
  } else if (!as_it_lies) {
    if (platform::Status read = ReadTable(state, table); !read.ok()) return read;
    if (!table.empty()) state.record_buffer = RecordAt(table, RecordsIn(table));
  }

  platform::OutputOptions options;
  options.data_file = state.data_file.get();
  platform::Status opened;
  std::unique_ptr<platform::OutputStream> out = platform::OpenOutput(target, options, &opened);
  if (!out) return opened;
  if (as_it_lies) {
    // The backup of an encrypted file is the encrypted file itself, byte for
    // byte: a plain copy would put every password on disk in clear. A copy
    // cut short is abandoned, so the old backup stays.
    if (platform::Status copied = state.data_file->CopyFileTo(*out); !copied.ok()) return copied;
  } else {
    WriteBlock(*out, table);
  }
  return out->Close();
}

}  // namespace sites
