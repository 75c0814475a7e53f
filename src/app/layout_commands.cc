#include "app/layout_commands.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "app/file_commands.h"
#include "platform/cp437.h"
#include "platform/fill_free_allocator.h"
#include "platform/record_file.h"
#include "platform/sealed_file.h"
#include "platform/secure_memory.h"
#include "platform/site_memory.h"
#include "platform/text_files.h"
#include "sites/data_file.h"
#include "sites/long_layout/layout_conversion.h"
#include "sites/site_table.h"
#include "sites/table_block.h"

namespace app {

namespace {

using platform::ErrorKind;
using platform::Status;

Status Refused(const std::string& name, const std::string& why) {
  return Status::Failure(ErrorKind::kRefused, EINVAL, platform::FileNameForDisplay(name) + why);
}

// What the turn holds of the user's sites, wiped however it ends: for an
// encrypted file every copy is the user's secrets.
struct TurnBuffers {
  // The table as read: in large pages for a plain file, in the locked arena
  // (wiped as it is freed) for an encrypted one.
  // Not filled before the read, which fills every byte (a part record
  // padded with spaces).
  platform::SiteMemory memory;
  std::vector<char, platform::FillFreeAllocator<char>> table{&memory};
  std::string contents;  // the new table (a block of it)
  // A plain file's table is on the disk as it is: only a sealed one's copies
  // are wiped.
  bool sealed = true;
  ~TurnBuffers() {
    if (sealed) platform::WipeString(contents);
  }
  std::string_view bytes() const { return {table.data(), table.size()}; }
};

// Opens and locks the file (an encrypted one with its passphrase) and reads
// its table whole. The file must be there already: the open would
// otherwise make an empty one.
Status OpenAndRead(const std::string& name, const LayoutCommandIo& io,
                   std::unique_ptr<platform::RecordStore>* store, TurnBuffers* buffers) {
  if (!platform::IsRegularFile(name)) return Refused(name, ": no such data file");
  if (platform::FileLooksSealed(name)) {
    auto sealed = std::make_unique<platform::SealedFile>(io.policy);
    FileCommandIo ask;
    ask.passphrase_fd = io.passphrase_fd;
    if (Status s = OpenSealed(name, ask, sealed.get()); !s.ok()) return s;
    *store = std::move(sealed);
  } else {
    auto plain = std::make_unique<platform::RecordFile>();
    if (Status s = plain->Open(name); !s.ok()) return s;
    *store = std::move(plain);
  }
  platform::RecordStore& file = **store;
  buffers->sealed = file.sealed();
  const uint64_t length = file.Length();
  if (length > sites::kMaxLongTableSize) return Refused(name, ": is too long for a data file");
  const uint64_t records = (length + sites::kRecordSize - 1) / sites::kRecordSize;
  // A sealed file's sites go only where they are locked and wiped; a limit
  // on locked memory too small leaves them wiped all the same.
  if (buffers->sealed) buffers->memory.UseLockedPages(records * sites::kRecordSize);
  buffers->table.resize(records * sites::kRecordSize);
  size_t real = 0;
  if (records > 0) {
    if (Status s = file.ReadRecords(1, records, buffers->table, &real); !s.ok()) return s;
  }
  if (real != length) return Status::FromErrno(EIO, name);
  buffers->table.resize(length);
  return Status();
}

// Sites a block of the DOS turn: its records are a few hundred kilobytes.
constexpr size_t kTurnBlockSites = 2048;

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The new contents go through the work file (file.Replace), the lock held
// throughout; a sealed file seals them under its passphrase. kNotDurable
// comes after the rename: the file is turned, its folder not flushed.
bool Turned(const Status& status) { return status.ok() || status.kind() == ErrorKind::kNotDurable; }

Status ToLong(const std::string& name, const LayoutCommandIo& io, std::string* report) {
  std::unique_ptr<platform::RecordStore> file;
  TurnBuffers buffers;
  if (Status s = OpenAndRead(name, io, &file, &buffers); !s.ok()) return s;
  if (sites::HasLongMagic(Bytes(buffers.bytes()))) {
    return Refused(name, ": is in the long-field layout already");
  }
  const std::string shown = platform::FileNameForDisplay(name);
  const sites::LongTime now = io.now ? *io.now : sites::NowForSites();
  // Made a block at a time as it is written: the new table is never whole
  // in memory beside the old.
  sites::DosToLongTurn turn;
  if (Status s = turn.Prepare(Bytes(buffers.bytes()), now, shown); !s.ok()) return s;
  Status rewritten = file->Replace(
      [&turn, &buffers](platform::OutputSink& sink) {
        return turn.Write(&buffers.contents, [&sink](std::span<const uint8_t> bytes) {
          return sites::WriteBlock(sink, bytes);
        });
      },
      turn.size());
  if (!Turned(rewritten)) return rewritten;
  *report = shown + " is in the long-field layout (" +
            std::to_string(buffers.bytes().size() / sites::kRecordSize) + " sites)";
  return rewritten;
}

Status ToDos(const std::string& name, const LayoutCommandIo& io, std::string* report) {
  std::unique_ptr<platform::RecordStore> file;
  TurnBuffers buffers;
  if (Status s = OpenAndRead(name, io, &file, &buffers); !s.ok()) return s;
  if (!sites::HasLongMagic(Bytes(buffers.bytes()))) {
    return Refused(name, ": is in the DOS layout already");
  }
  const std::string shown = platform::FileNameForDisplay(name);
  // Checked whole and read where it lies: no copy of a text is made.
  std::vector<uint32_t> starts;
  size_t tombstones_at = 0;
  if (Status s = sites::IndexLongTable(Bytes(buffers.bytes()), shown, &starts, &tombstones_at);
      !s.ok()) {
    return s;
  }
  const auto* table = reinterpret_cast<const uint8_t*>(buffers.bytes().data());
  const auto site = [table, &starts](size_t i) { return sites::ViewLongSite(table + starts[i]); };
  // The records are made a block at a time as they are written, so that
  // the new table is never whole in memory beside the old; unless cutting
  // was asked for, a first pass looks for fields that do not fit.
  std::vector<sites::DosMisfit> misfits;
  const auto convert = [&](const std::function<bool(std::span<const uint8_t>)>& block) {
    misfits.clear();
    for (size_t first = 0; first < starts.size(); first += kTurnBlockSites) {
      const size_t count = std::min(kTurnBlockSites, starts.size() - first);
      sites::LongSitesToDosBlock(first, count, site, &buffers.contents, &misfits);
      if (!block(Bytes(buffers.contents))) return false;
    }
    return true;
  };
  if (!io.cut) convert([](std::span<const uint8_t>) { return true; });
  if (!misfits.empty() && !io.cut) {
    if (io.errors) {
      // Site names are UTF-8 already; the shell reads UTF-8.
      for (const sites::DosMisfit& misfit : misfits) {
        *io.errors << "linkvlt: "
                   << sites::DescribeMisfit(site(misfit.site).Text(sites::Field::kSiteName), misfit)
                   << "\n";
      }
    }
    return Refused(name, ": " + std::to_string(misfits.size()) +
                             " fields do not fit the DOS layout; nothing was changed "
                             "(cutting them was not asked for)");
  }
  Status rewritten = file->Replace(
      [&convert](platform::OutputSink& sink) {
        return convert(
            [&sink](std::span<const uint8_t> records) { return sites::WriteBlock(sink, records); });
      },
      uint64_t{starts.size()} * sites::kRecordSize);
  if (!Turned(rewritten)) return rewritten;
  *report = shown + " is in the DOS layout (" + std::to_string(starts.size()) + " sites";
  if (!misfits.empty()) *report += ", " + std::to_string(misfits.size()) + " fields cut";
  *report += ")";
  return rewritten;
}

}  // namespace

int RunLayoutCommand(LayoutTarget target, const std::string& data_file_name,
                     const LayoutCommandIo& io) {
  std::string report;
  const Status status = target == LayoutTarget::kLong ? ToLong(data_file_name, io, &report)
                                                      : ToDos(data_file_name, io, &report);
  // Messages are program text (CP437, file names included); the shell reads UTF-8.
  if (!report.empty() && io.output) {
    *io.output << "linkvlt: " << platform::Cp437ToUtf8(report) << "\n";
  }
  if (!status.ok() && io.errors) {
    *io.errors << "linkvlt: " << platform::Cp437ToUtf8(status.message()) << "\n";
  }
  return report.empty() ? 1 : 0;
}

}  // namespace app
