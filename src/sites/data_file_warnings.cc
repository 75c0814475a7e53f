#include "sites/data_file_warnings.h"

#include "platform/cp437.h"
#include "platform/file_attributes.h"
#include "sites/backup.h"
#include "sites/data_file.h"

namespace sites {

uint64_t BytesPastLastSite(const SiteState& state) {
  if (!state.data_file->is_open() || state.data_file->sealed()) return 0;
  if (state.layout == Layout::kLong) return 0;  // no records: its own lengths say where it ends
  return state.data_file->Length() % kRecordSize;
}

std::vector<std::string> DataFileWarnings(const SiteState& state) {
  std::vector<std::string> warnings;
  if (!state.data_file->is_open()) return warnings;
  const std::string name = platform::FileNameForDisplay(state.data_file_name);
  if (const uint64_t names = platform::NameCount(state.data_file_name); names > 1) {
    warnings.push_back(name + " has " + std::to_string(names) +
                       " names (hard links); a change keeps only this name up to date");
  }
  if (const uint64_t past = BytesPastLastSite(state); past > 0) {
    const bool cut =
        static_cast<uint64_t>(state.record_count) * kRecordSize < state.data_file->Length();
    warnings.push_back(name + " holds " + std::to_string(past) +
                       " bytes past its last whole site; the first change will " +
                       (cut ? "cut them" : "pad them to a whole site") +
                       ", after keeping a copy of the whole file");
  }
  return warnings;
}

platform::Status KeepFileBeforeFirstChange(SiteState& state) {
  if (BytesPastLastSite(state) == 0) return {};
  std::string where;
  return KeepRecoveryCopy(state, &where);
}

void TellWhatWasNotKept(SiteState& state) {
  const std::string& lost = state.data_file->not_kept();
  if (lost.empty() || state.told_not_kept) return;
  state.told_not_kept = true;
  state.Notice(platform::FileNameForDisplay(state.data_file_name) + " was saved, but " + lost +
               " of the old file could not be kept");
}

}  // namespace sites
