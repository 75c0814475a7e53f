#include "sites/backup.h"

#include <cerrno>
#include <vector>

#include "platform/text_files.h"
#include "settings/settings_file.h"
#include "sites/table_block.h"

namespace sites {

void BackupDataFile(SiteState& state) {
  const std::string target = settings::ReadSetting(state.settings_files, "General", "Backups");
  if (target.empty() || target == state.data_file_name) return;
  platform::IgnoreError(CopyDataFile(state, target),
                        "a failed backup does not stop the operation that asked for it");
}

platform::Status CopyDataFile(SiteState& state, const std::string& target) {
  // Another spelling of the data file's own name ("./SITES.DAT", a link):
  // deleting the target before the copy would empty the data file.
  if (platform::SameFile(target, state.data_file_name)) {
    return platform::Status::Failure(platform::ErrorKind::kSystem, EINVAL,
                                     target + ": is the data file itself");
  }
  std::vector<uint8_t> table;
  if (platform::Status read = ReadTable(state, table); !read.ok()) return read;
  if (!table.empty()) state.record_buffer = RecordAt(table, RecordsIn(table));

  // Deleting first makes the copy a new file: mode 0600 whatever the old one
  // had, and nothing of a longer old backup survives.
  platform::IgnoreError(platform::DeleteFile(target),
                        "usually there is none; one that stays is emptied by the create");
  platform::OutputFile out;
  if (platform::Status opened = out.Open(target, platform::OutputMode::kCreate); !opened.ok()) {
    return opened;
  }
  WriteBlock(out, table);
  return out.Close();
}

}  // namespace sites
