#include "sites/merge/merge_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <span>

#include "platform/cp437.h"
#include "platform/large_pages.h"
#include "platform/sealed_file.h"
#include "platform/secure_memory.h"
#include "platform/site_memory.h"
#include "platform/text_files.h"
#include "sites/backup.h"
#include "sites/data_file.h"
#include "sites/merge/merge_tables.h"
#include "sites/site_table.h"
#include "sites/table_block.h"

namespace sites {

namespace {

using platform::ErrorKind;
using platform::Status;

Status Refused(const std::string& name, const std::string& why) {
  return Status::Failure(ErrorKind::kRefused, EINVAL, platform::FileNameForDisplay(name) + why);
}

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The longest other file read: a long table, sealed.
constexpr size_t kMaxOtherFile =
    static_cast<size_t>(kMaxLongTableSize) + platform::kSealHeaderSize + platform::kSealTagSize;

// A table read from a file that is not the data file.
class OtherTable {
 public:
  OtherTable() = default;
  OtherTable(const OtherTable&) = delete;
  OtherTable& operator=(const OtherTable&) = delete;
  ~OtherTable() { platform::ReleaseText(plain_); }

  // Reads `name` whole; an encrypted file is opened with `known` or the
  // passphrases asked.
  Status Read(const std::string& name, const SiteState& state, const MergeOptions& options) {
    const std::string shown = platform::FileNameForDisplay(name);
    bool regular = false;
    if (Status s = platform::CheckRegularFile(name, &regular); !s.ok()) return s;
    if (!regular) return Refused(name, ": no such file to merge");
    if (platform::SameFile(name, state.data_file_name)) {
      return Refused(name, ": is the data file itself");
    }
    std::optional<std::pmr::string> bytes = platform::ReadWholeFile(name, kMaxOtherFile, &large_);
    if (!bytes) {
      std::string why = platform::WhyUnreadable(name, kMaxOtherFile);
      return Refused(name, ": cannot be read" + (why.empty() ? "" : " (" + why + ")"));
    }
    plain_ = std::move(*bytes);
    if (!platform::HasSealMagic(Bytes(plain_))) return Take(plain_, shown);
    if (!state.data_file->sealed()) {
      return Refused(name,
                     ": is encrypted and the data file is not; its sites would be written in "
                     "clear (encrypt the data file first)");
    }
    held_key_ = dynamic_cast<const platform::SealedFile*>(state.data_file.get());
    return Unseal(name, options);
  }

  MergeSide Side() const {
    MergeSide side;
    side.layout = layout_;
    side.records = records_;
    side.bytes = {long_bytes_, starts_, tombstones_at_};
    side.subject = subject_;
    return side;
  }

 private:
  Status Unseal(const std::string& name, const MergeOptions& options) {
    const std::pmr::string& image = plain_;
    const std::string shown = platform::FileNameForDisplay(name);
    platform::SealHeader header;
    if (Status s =
            platform::ParseSealHeader(Bytes(image), image.size(), options.policy, shown, &header);
        !s.ok()) {
      return s;
    }
    const auto open = [&](const platform::Passphrase& passphrase, platform::SecureBytes* out) {
      Status last =
          Status::Failure(ErrorKind::kWrongPassphrase, EACCES, shown + ": wrong passphrase");
      for (const platform::SecureBytes* bytes : {&passphrase.bytes, &passphrase.earlier}) {
        if (bytes->empty()) continue;
        platform::SecureBytes key;
        if (Status s = platform::DeriveSealKey(*bytes, header, &key); !s.ok()) return s;
        last = platform::UnsealRecords(Bytes(image), header, key, shown, out);
        if (last.kind() != ErrorKind::kWrongPassphrase) return last;
      }
      return last;
    };
    platform::SecureBytes& payload = unsealed_;
    Status opened =
        Status::Failure(ErrorKind::kWrongPassphrase, EACCES, shown + ": wrong passphrase");
    // Another version of the data file opens with the key in memory: no
    // key to derive, no passphrase to ask.
    if (held_key_) opened = held_key_->UnsealWithHeldKey(Bytes(image), header, shown, &payload);
    if (opened.kind() == ErrorKind::kWrongPassphrase && options.known) {
      opened = open(*options.known, &payload);
    }
    for (int i = 0; i < options.tries && opened.kind() == ErrorKind::kWrongPassphrase; ++i) {
      if (!options.ask) break;
      platform::Passphrase asked;
      if (Status s = options.ask("Passphrase for " + shown, &asked); !s.ok()) return s;
      opened = open(asked, &payload);
    }
    if (!opened.ok()) return opened;
    return Take(payload, shown);
  }

  // The table in the bytes: a long table, else DOS records as the program
  // reads a data file of that length (a part record padded, a few bytes
  // short of one dropped). The sites or records are viewed where they lie.
  template <class Buffer>
  Status Take(Buffer& bytes, const std::string& shown) {
    subject_ = shown;
    const std::span<const uint8_t> all(reinterpret_cast<const uint8_t*>(bytes.data()),
                                       bytes.size());
    if (HasLongMagic(all)) {
      layout_ = Layout::kLong;
      long_bytes_ = all;
      return IndexLongTable(all, shown, &starts_, &tombstones_at_);
    }
    if (platform::HasSealMagic(all)) return Refused(shown, ": is encrypted twice");
    const int64_t count = RecordCountForLength(bytes.size());
    if (count > kMaxRecords) return Refused(shown, ": holds more than 32,767 sites");
    const size_t size = static_cast<size_t>(count) * kRecordSize;
    if (!Pad(bytes, size)) return Status::FromErrno(ENOMEM, shown);
    records_ = {reinterpret_cast<const uint8_t*>(bytes.data()), size};
    layout_ = Layout::kDos;
    return {};
  }
  static bool Pad(std::pmr::string& bytes, size_t size) {
    bytes.resize(std::max(size, bytes.size()), ' ');
    return true;
  }
  static bool Pad(platform::SecureBytes& bytes, size_t size) {
    const size_t had = bytes.size();
    if (size > had && !bytes.Resize(size)) return false;
    std::fill(bytes.data() + std::min(had, size), bytes.data() + std::max(had, size), ' ');
    return true;
  }

  const platform::SealedFile* held_key_ = nullptr;  // the data file's, when sealed
  Layout layout_ = Layout::kDos;
  // A table read whole is fresh memory; on large pages its faults are a
  // few, not one a page.
  platform::LargePageMemory large_;
  std::pmr::string plain_{&large_};  // the file's bytes (a sealed one's as sealed)
  platform::SecureBytes unsealed_;   // a sealed file's payload
  std::span<const uint8_t> records_;
  std::span<const uint8_t> long_bytes_;  // a long table's, checked
  std::vector<uint32_t> starts_;
  size_t tombstones_at_ = 0;
  std::string subject_;
};

// The merged DOS records as the whole data file (RewriteTable's way),
// gathered from where they lie a block at a time.
Status WriteMergedRecords(SiteState& state, const std::vector<const uint8_t*>& records) {
  const auto write = [&state, &records](platform::OutputSink& sink) {
    constexpr size_t kBlockRecords = 1024;  // 192 KiB
    SiteBytes block(&state.site_memory);    // locked and wiped for a sealed table
    block.resize(std::min(records.size(), kBlockRecords) * kRecordSize);
    bool written = true;
    for (size_t first = 0; written && first < records.size(); first += kBlockRecords) {
      const size_t n = std::min(kBlockRecords, records.size() - first);
      for (size_t i = 0; i < n; ++i) {
        std::memcpy(block.data() + i * kRecordSize, records[first + i], kRecordSize);
      }
      written = WriteBlock(sink, std::span(block.data(), n * kRecordSize));
    }
    platform::WipeMemory(block.data(), block.size());
    return written;
  };
  return RewriteDataFile(state, write, records.size() * kRecordSize);
}

// Puts the merged table in place of the data file's, and the marks on the
// sites kept twice.
Status PutMergedTable(SiteState& state, MergedTable& merged) {
  if (merged.layout == Layout::kDos) {
    if (Status s = WriteMergedRecords(state, merged.records); !s.ok()) return s;
  } else {
    const Layout was = state.layout;
    state.layout = Layout::kLong;
    Status s = RewriteLongTable(state, merged.table);
    if (!s.ok() && s.kind() != ErrorKind::kNotDurable && was == Layout::kDos) {
      // The file still holds its DOS records.
      ForgetLongTable(state);
      state.layout = was;
      platform::IgnoreError(ReopenDataFile(state), "the count of the old table, which stays");
      return s;
    }
    if (!s.ok() && s.kind() != ErrorKind::kNotDurable) return s;
  }
  state.marks.Resize(state.record_count);
  for (const int n : merged.marked) {
    if (!state.marks.IsMarked(n)) state.marks.Toggle(n);
  }
  state.RebuildListLines();
  return {};
}

}  // namespace

Status MergeIntoDataFile(SiteState& state, const std::string& other, const MergeOptions& options,
                         MergeOutcome* outcome) {
  *outcome = MergeOutcome();
  OtherTable theirs;
  if (Status s = theirs.Read(other, state, options); !s.ok()) return s;
  OtherTable base;
  if (!options.base.empty()) {
    if (Status s = base.Read(options.base, state, options); !s.ok()) return s;
  }

  MergeSide ours;
  ours.layout = state.layout;
  if (state.layout == Layout::kLong) ours.bytes = state.long_table.View();
  ours.subject = platform::FileNameForDisplay(state.data_file_name);
  // In the pages the open made ready for a copy of the whole table.
  SiteBytes records(state.site_memory.TableMemory());
  if (state.layout == Layout::kDos) {
    if (Status s = ReadTable(state, records); !s.ok()) return s;
    ours.records = records;
  }
  // The merged DOS table is written from where its records lie, ours among
  // them: our copy is wiped once it is.
  struct Wiped {
    SiteBytes& bytes;
    ~Wiped() { platform::WipeMemory(bytes.data(), bytes.size()); }
  } wiped{records};
  MergedTable merged(&state.site_memory);
  const MergeSide base_side = base.Side();
  Status made = MergeTables(ours, theirs.Side(), options.base.empty() ? nullptr : &base_side,
                            options.now, &merged);
  if (!made.ok()) return made;
  outcome->summary = merged.summary;
  outcome->layout_changed = merged.layout_changed;
  outcome->nothing_to_do = merged.same_as_ours;
  if (options.dry_run || merged.same_as_ours) return {};

  // An empty table has nothing to keep, and an empty copy would take the
  // place of an earlier one that may still be wanted.
  if (options.keep_copy && state.data_file->Length() > 0) {
    if (Status s = KeepRecoveryCopy(state, &outcome->kept_copy); !s.ok()) {
      outcome->kept_copy.clear();
      return s;
    }
  }
  Status put = PutMergedTable(state, merged);
  if (!put.ok()) return put;
  outcome->written = true;
  return {};
}

}  // namespace sites
