#include "sites/data_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <span>

#include "platform/cp437.h"
#include "platform/sealed_format.h"
#include "platform/secure_memory.h"
#include "platform/text_files.h"
#include "settings/number_text.h"
#include "sites/data_file_warnings.h"
#include "sites/long_layout/long_table.h"
#include "sites/long_layout/open_file_layout.h"
#include "sites/sort_order.h"
#include "sites/table_block.h"

namespace sites {

namespace {

// What the first bytes of an open file say it holds. Neither magic can
// begin a DOS record the program writes.
enum class FileStart { kRecords, kSealed, kLong };

FileStart StartOf(platform::RecordStore& file) {
  if (file.Length() < platform::kSealMagic.size()) return FileStart::kRecords;
  std::array<char, kRecordSize> first{};
  if (!file.ReadRecord(1, first).ok()) return FileStart::kRecords;
  const auto start =
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(first.data()), first.size());
  if (platform::HasSealMagic(start)) return FileStart::kSealed;
  if (HasLongMagic(start)) return FileStart::kLong;
  return FileStart::kRecords;
}

// The whole of a long-field file (plain, or a sealed file's payload) into
// the state's table. On failure the state is as it was.
platform::Status LoadLongTable(SiteState& state, platform::RecordStore& file) {
  const uint64_t length = file.Length();
  const std::string shown = platform::FileNameForDisplay(state.data_file_name);
  if (length > kMaxLongTableSize) {
    return platform::Status::Failure(platform::ErrorKind::kRefused, EFBIG,
                                     shown + ": is too long for a data file");
  }
  const uint64_t records = (length + kRecordSize - 1) / kRecordSize;
  HeldLongTable::Bytes bytes(&state.site_memory);
  // Read where the table will stay, with room for its edits; not zeroed
  // first, as the read fills every byte.
  bytes.reserve(HeldLongTable::RoomFor(records * kRecordSize));
  bytes.resize(records * kRecordSize);
  size_t real = 0;
  if (records > 0) {
    auto dest = std::span<char>(reinterpret_cast<char*>(bytes.data()), bytes.size());
    if (platform::Status read = file.ReadRecords(1, records, dest, &real); !read.ok()) {
      return read;
    }
  }
  if (real != length) {
    return platform::Status::Failure(platform::ErrorKind::kReplaced, EIO,
                                     shown + ": the read ended early");
  }
  // The bytes read are the table from now on (held_long_table.h).
  if (platform::Status taken = state.long_table.Take(std::move(bytes), length, shown);
      !taken.ok()) {
    return taken;
  }
  state.layout = Layout::kLong;
  return {};
}

// The layout of a file just opened or taken up, its long table read when it
// has one. A DOS file leaves no long table behind.
platform::Status TakeLayout(SiteState& state, platform::RecordStore& file, FileStart start) {
  if (start == FileStart::kLong) return LoadLongTable(state, file);
  // A sealed payload of records is whole records; a plain file may end in
  // part of one, which is kept (data_file_warnings.h).
  if (file.sealed() && file.Length() % kRecordSize != 0) {
    return platform::Status::Failure(
        platform::ErrorKind::kRefused, EINVAL,
        platform::FileNameForDisplay(state.data_file_name) +
            ": the encrypted data file is damaged (its length is wrong)");
  }
  ForgetLongTable(state);
  state.layout = Layout::kDos;
  return {};
}

}  // namespace

bool DataFileIsLong(const std::string& name) {
  std::array<uint8_t, kLongMagic.size()> start{};
  return platform::ReadFileStart(name, start) && HasLongMagic(start);
}

int64_t RecordCountForLength(uint64_t length) {
  return settings::RoundHalfEven(static_cast<double>(length) / kRecordSize);
}

namespace {

// The count and marks from the length the open file knows: as of its open,
// last write, refresh or replacement; for a long-field file, from its table.
platform::Status CountRecords(SiteState& state) {
  const int64_t count = state.layout == Layout::kLong
                            ? static_cast<int64_t>(state.long_table.size())
                            : RecordCountForLength(state.data_file->Length());
  if (count > kMaxRecords) {
    platform::IgnoreError(state.data_file->Close(),
                          "the file is refused; nothing was written to it");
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

void PrepareSortMemory(SiteState& state) {
  if (state.layout != Layout::kDos) return;
  // The sites added before the next sort, a sixteenth more at least.
  const auto records = static_cast<size_t>(state.record_count);
  state.site_memory.PrepareTableMemory(
      SortMemoryBytes(std::min<size_t>(records + records / 16 + 64, kMaxRecords)));
}

platform::Status ReopenDataFile(SiteState& state) {
  if (!state.data_file->is_open()) {
    // A name that leads to no file makes a new one, which the settings may
    // ask to be in the long-field layout.
    const bool making = !platform::IsRegularFile(state.data_file_name);
    auto plain = std::make_unique<platform::RecordFile>();
    platform::Status opened = plain->Open(state.data_file_name);
    if (!opened.ok()) return opened;
    if (making && plain->Length() == 0) {
      ForgetLongTable(state);
      state.layout = Layout::kDos;
      state.data_file = std::move(plain);
      state.site_memory.UseOrdinaryHeap();
      if (platform::Status laid = LayOutNewFile(state); !laid.ok()) return laid;
      return CountRecords(state);
    }
    platform::Status opened_plain = OpenPlainDataFile(state, std::move(plain));
    if (opened_plain.ok()) PrepareSortMemory(state);
    return opened_plain;
  }
  if (platform::Status refreshed = state.data_file->RefreshLength(); !refreshed.ok()) {
    // Counting from the length of the last look could drop records that a
    // following rewrite of the table would then lose for good.
    return refreshed;
  }
  return CountRecords(state);
}

platform::Status OpenPlainDataFile(SiteState& state, std::unique_ptr<platform::RecordFile> plain) {
  // Read as records, a sealed file would be taken for sites and written
  // over; it opens only with its passphrase, through OpenSealedDataFile.
  const FileStart start = StartOf(*plain);
  if (start == FileStart::kSealed) {
    platform::IgnoreError(plain->Close(), "the file was only read");
    return platform::Status::Failure(
        platform::ErrorKind::kSealed, EACCES,
        platform::FileNameForDisplay(state.data_file_name) + ": is encrypted");
  }
  if (platform::Status taken = TakeLayout(state, *plain, start); !taken.ok()) {
    platform::IgnoreError(plain->Close(), "the file was only read");
    return taken;
  }
  state.data_file = std::move(plain);
  state.site_memory.UseOrdinaryHeap();
  return CountRecords(state);
}

platform::Status OpenSealedDataFile(SiteState& state, std::unique_ptr<platform::SealedFile> file) {
  // The table's copies: the list lines, a whole read, a block or two.
  state.site_memory.UseLockedPages(static_cast<size_t>(2 * file->Length()) + 256 * 1024);
  state.site_memory.LockInPlace(state.record_buffer.bytes.data(), state.record_buffer.bytes.size());
  if (platform::Status taken = TakeLayout(state, *file, StartOf(*file)); !taken.ok()) {
    platform::IgnoreError(file->Close(), "the file was only read");
    return taken;
  }
  state.data_file = std::move(file);
  return ReopenDataFile(state);
}

bool DataFileIsSealed(const std::string& name) { return platform::FileLooksSealed(name); }

platform::Status ReadLongTableAgain(SiteState& state) {
  if (state.layout != Layout::kLong) return {};
  return LoadLongTable(state, *state.data_file);
}

void ForgetLongTable(SiteState& state) { state.long_table.Wipe(); }

void ForgetSiteText(SiteState& state) {
  state.list_lines.Release(state.record_count);
  state.record_buffer = SiteRecord();
  ForgetLongTable(state);
}

void CloseDataFile(SiteState& state) {
  if (state.data_file->sealed()) ForgetSiteText(state);
  ForgetLongTable(state);
  state.layout = Layout::kDos;
  platform::IgnoreError(state.data_file->Close(),
                        "every change was flushed or replaced whole before this close");
  // Back to a plain store, so that a sealed table leaves memory now and the
  // next open finds out afresh what the file is.
  state.data_file = std::make_unique<platform::RecordFile>();
}

void CloseAndRemoveDataFile(SiteState& state) {
  // A few bytes short of a site are still the user's: kept before they go.
  // A long table of no sites may still tell a merge what was deleted.
  if (state.long_table.tombstone_count() != 0 || !KeepFileBeforeFirstChange(state).ok()) {
    CloseDataFile(state);
    return;
  }
  if (state.data_file->sealed()) ForgetSiteText(state);
  ForgetLongTable(state);
  state.layout = Layout::kDos;
  platform::IgnoreError(state.data_file->CloseAndRemove(),
                        "an empty table left behind loses nothing");
  state.data_file = std::make_unique<platform::RecordFile>();
}

platform::Status CheckDataFile(SiteState& state, bool* replaced) {
  platform::Status checked = state.data_file->CheckCurrent(replaced);
  if (checked.ok() || checked.code() != ENOENT) return checked;
  return platform::Status::Failure(
      platform::ErrorKind::kReplaced, ENOENT,
      platform::FileNameForDisplay(state.data_file_name) + " was removed by another program");
}

platform::Status TakeUpDataFile(SiteState& state) {
  if (platform::Status reopened = state.data_file->Reopen(); !reopened.ok()) return reopened;
  // An encrypted file put in place of a plain one must not be read as sites
  // and written over; it opens only with its passphrase.
  auto* plain = dynamic_cast<platform::RecordFile*>(state.data_file.get());
  const FileStart start = StartOf(*state.data_file);
  if (plain != nullptr && start == FileStart::kSealed) {
    CloseDataFile(state);
    state.record_count = 0;
    state.marks.Resize(0);
    return platform::Status::Failure(
        platform::ErrorKind::kReplaced, EACCES,
        platform::FileNameForDisplay(state.data_file_name) +
            " was replaced by an encrypted file; start again to open it");
  }
  // Another program may have turned the file into the other layout: it is
  // taken up in the layout it now has. A long file that does not read is
  // not a table to keep changing.
  if (platform::Status taken = TakeLayout(state, *state.data_file, start); !taken.ok()) {
    CloseDataFile(state);
    state.record_count = 0;
    state.marks.Resize(0);
    return platform::Status::Failure(platform::ErrorKind::kReplaced, taken.code(), taken.message());
  }
  return ReopenDataFile(state);
}

void ReadRecord(SiteState& state, int n) { ReadRecordInto(state, n, state.record_buffer); }

bool ReadRecordInto(SiteState& state, int n, SiteRecord& record) {
  SiteRecord read;
  auto bytes = std::span<char>(reinterpret_cast<char*>(read.bytes.data()), kRecordSize);
  if (!state.data_file->ReadRecord(static_cast<uint64_t>(n), bytes).ok()) return false;
  record = read;
  return true;
}

platform::Status WriteRecord(SiteState& state, int n) {
  // A record written into a long-field file would ruin it: its sites go
  // through site_table.h.
  if (state.layout == Layout::kLong)
    return platform::Status::FromErrno(EINVAL, state.data_file_name);
  if (platform::Status kept = KeepFileBeforeFirstChange(state); !kept.ok()) return kept;
  auto bytes = std::span<const char>(
      reinterpret_cast<const char*>(state.record_buffer.bytes.data()), kRecordSize);
  platform::Status written = state.data_file->WriteRecord(static_cast<uint64_t>(n), bytes);
  if (written.ok()) TellWhatWasNotKept(state);  // a sealed file is rewritten whole
  return written;
}

platform::Status RewriteDataFile(SiteState& state,
                                 const std::function<bool(platform::OutputSink&)>& write,
                                 uint64_t expected_length) {
  bool changed = false;
  if (platform::Status checked = CheckDataFile(state, &changed); !checked.ok()) return checked;
  if (changed) {
    return platform::Status::Failure(platform::ErrorKind::kReplaced, ESTALE,
                                     "another program changed " +
                                         platform::FileNameForDisplay(state.data_file_name) +
                                         " meanwhile; nothing was written");
  }
  if (platform::Status kept = KeepFileBeforeFirstChange(state); !kept.ok()) return kept;
  platform::Status replaced = state.data_file->Replace(write, expected_length);
  if (replaced.ok() || replaced.kind() == platform::ErrorKind::kNotDurable) {
    TellWhatWasNotKept(state);
  }
  // The file is open on the old table or the new one either way, and knows
  // its length: the replacement's own, or that of the old file, which a
  // failed replacement leaves untouched.
  platform::Status reopened =
      state.data_file->is_open() ? CountRecords(state) : ReopenDataFile(state);
  if (replaced.kind() == platform::ErrorKind::kNotDurable) return reopened;
  return replaced.ok() ? reopened : replaced;
}

}  // namespace sites
