#include "sites/backup.h"

#include <memory>
#include <vector>

#include "platform/output_file.h"
#include "settings/settings_file.h"
#include "sites/table_block.h"

namespace sites {

platform::Status BackupDataFile(SiteState& state) {
  const std::string target = settings::ReadSetting(state.settings_files, "General", "Backups");
  if (target.empty() || target == state.data_file_name) return platform::Status();
  return CopyDataFile(state, target);
}

platform::Status CopyDataFile(SiteState& state, const std::string& target) {
  std::vector<uint8_t> table;
  if (platform::Status read = ReadTable(state, table); !read.ok()) return read;
  if (!table.empty()) state.record_buffer = RecordAt(table, RecordsIn(table));

  platform::OutputOptions options;
  options.data_file = &state.data_file;
  platform::Status opened;
  std::unique_ptr<platform::OutputStream> out = platform::OpenOutput(target, options, &opened);
  if (!out) return opened;
  WriteBlock(*out, table);
  return out->Close();
}

}  // namespace sites
