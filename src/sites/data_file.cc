#include "sites/data_file.h"

#include <cerrno>
#include <span>

#include "platform/atomic_replace.h"
#include "platform/cp437.h"
#include "settings/number_text.h"

namespace sites {

int64_t RecordCountForLength(uint64_t length) {
  return settings::RoundHalfEven(static_cast<double>(length) / kRecordSize);
}

namespace {

// The count and marks from the length the open file knows: as of its open,
// last write, refresh or replacement.
platform::Status CountRecords(SiteState& state) {
  const int64_t count = RecordCountForLength(state.data_file.Length());
  if (count > kMaxRecords) {
    platform::IgnoreError(state.data_file.Close(), "the file is refused; nothing was written to it");
    state.record_count = 0;
    state.marks.Resize(0);
    return platform::Status::Failure(
        platform::ErrorKind::kSystem, EFBIG,
        platform::FileNameForDisplay(state.data_file_name) + ": holds more than 32,767 sites");
  }
  state.record_count = static_cast<int16_t>(count);
  state.marks.Resize(state.record_count);
  return {};
}

}  // namespace

platform::Status ReopenDataFile(SiteState& state) {
  if (!state.data_file.is_open()) {
    platform::Status opened = state.data_file.Open(state.data_file_name);
    if (!opened.ok()) return opened;
  } else if (platform::Status refreshed = state.data_file.RefreshLength(); !refreshed.ok()) {
    // Counting from the length of the last look could drop records that a
    // following rewrite of the table would then lose for good.
    return refreshed;
  }
  return CountRecords(state);
}

void CloseDataFile(SiteState& state) {
  platform::IgnoreError(state.data_file.Close(),
                        "every change was flushed or replaced whole before this close");
}

void CloseAndRemoveDataFile(SiteState& state) {
  platform::IgnoreError(state.data_file.CloseAndRemove(),
                        "an empty table left behind loses nothing");
}

platform::Status CheckDataFile(SiteState& state, bool* replaced) {
  platform::Status checked = state.data_file.CheckCurrent(replaced);
  if (checked.ok() || checked.code() != ENOENT) return checked;
  return platform::Status::Failure(
      platform::ErrorKind::kReplaced, ENOENT,
      platform::FileNameForDisplay(state.data_file_name) + " was removed by another program");
}

platform::Status TakeUpDataFile(SiteState& state) {
  if (platform::Status reopened = state.data_file.Reopen(); !reopened.ok()) return reopened;
  return ReopenDataFile(state);
}

void ReadRecord(SiteState& state, int n) { ReadRecordInto(state, n, state.record_buffer); }

bool ReadRecordInto(SiteState& state, int n, SiteRecord& record) {
  SiteRecord read;
  auto bytes = std::span<char>(reinterpret_cast<char*>(read.bytes.data()), kRecordSize);
  if (!state.data_file.ReadRecord(static_cast<uint64_t>(n), bytes).ok()) return false;
  record = read;
  return true;
}

platform::Status WriteRecord(SiteState& state, int n) {
  auto bytes = std::span<const char>(reinterpret_cast<const char*>(state.record_buffer.bytes.data()),
                                     kRecordSize);
  return state.data_file.WriteRecord(static_cast<uint64_t>(n), bytes);
}

platform::Status RewriteDataFile(SiteState& state,
                                 const std::function<bool(platform::OutputSink&)>& write,
                                 uint64_t expected_length) {
  bool changed = false;
  if (platform::Status checked = CheckDataFile(state, &changed); !checked.ok()) return checked;
  if (changed) {
    return platform::Status::Failure(
        platform::ErrorKind::kReplaced, ESTALE,
        "another program changed " + platform::FileNameForDisplay(state.data_file_name) +
            " meanwhile; nothing was written");
  }
  platform::Status replaced = platform::ReplaceRecordFile(state.data_file, write, expected_length);
  // The file is open on the old table or the new one either way, and knows
  // its length: the replacement's own, or that of the old file, which a
  // failed replacement leaves untouched.
  platform::Status reopened =
      state.data_file.is_open() ? CountRecords(state) : ReopenDataFile(state);
  if (replaced.kind() == platform::ErrorKind::kNotDurable) return reopened;
  return replaced.ok() ? reopened : replaced;
}

}  // namespace sites
