#include "app/layout_commands.h"

#include <cerrno>
#include <chrono>
#include <span>
#include <vector>

#include "platform/cp437.h"
#include "platform/record_file.h"
#include "platform/sealed_file.h"
#include "platform/text_files.h"
#include "sites/data_file.h"
#include "sites/layout_conversion.h"
#include "sites/table_block.h"

namespace app {

namespace {

using platform::ErrorKind;
using platform::Status;

Status Refused(const std::string& name, const std::string& why) {
  return Status::Failure(ErrorKind::kRefused, EINVAL, platform::FileNameForDisplay(name) + why);
}

sites::LongTime Now(const LayoutCommandIo& io) {
  if (io.now) return *io.now;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Opens and locks the file and reads all of it. The file must be there
// already: the open would otherwise make an empty one.
Status ReadLocked(const std::string& name, platform::RecordFile* file, std::string* bytes) {
  if (!platform::IsRegularFile(name)) return Refused(name, ": no such data file");
  // The sealed records are whole DOS records; the long layout does not fit
  // the sealed format as it stands.
  if (platform::FileLooksSealed(name)) {
    return Refused(name, ": is encrypted; an encrypted file keeps the DOS layout");
  }
  if (Status s = file->Open(name); !s.ok()) return s;
  const uint64_t length = file->Length();
  if (length > sites::kMaxLongTableSize) return Refused(name, ": is too long for a data file");
  const uint64_t records = (length + sites::kRecordSize - 1) / sites::kRecordSize;
  bytes->assign(records * sites::kRecordSize, ' ');
  size_t real = 0;
  if (records > 0) {
    if (Status s = file->ReadRecords(1, records, *bytes, &real); !s.ok()) return s;
  }
  if (real != length) return Status::FromErrno(EIO, name);
  bytes->resize(length);
  return Status();
}

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The new contents through the work file, the lock held throughout.
// kNotDurable comes after the rename: the file is turned, its folder not
// flushed.
Status Rewrite(platform::RecordFile& file, const std::string& contents) {
  return file.Replace(
      [&contents](platform::OutputSink& sink) { return sites::WriteBlock(sink, Bytes(contents)); },
      contents.size());
}

bool Turned(const Status& status) {
  return status.ok() || status.kind() == ErrorKind::kNotDurable;
}

Status ToLong(const std::string& name, const LayoutCommandIo& io, std::string* report) {
  platform::RecordFile file;
  std::string bytes;
  if (Status s = ReadLocked(name, &file, &bytes); !s.ok()) return s;
  if (sites::HasLongMagic(Bytes(bytes))) {
    return Refused(name, ": is in the long-field layout already");
  }
  sites::LongTable table;
  const std::string shown = platform::FileNameForDisplay(name);
  if (Status s = sites::DosTableToLong(Bytes(bytes), Now(io), shown, &table); !s.ok()) return s;
  std::string contents;
  sites::SerializeLongTable(table, &contents);
  Status rewritten = Rewrite(file, contents);
  if (!Turned(rewritten)) return rewritten;
  *report = shown + " is in the long-field layout (" + std::to_string(table.sites.size()) +
            " sites)";
  return rewritten;
}

Status ToDos(const std::string& name, const LayoutCommandIo& io, std::string* report) {
  platform::RecordFile file;
  std::string bytes;
  if (Status s = ReadLocked(name, &file, &bytes); !s.ok()) return s;
  if (!sites::HasLongMagic(Bytes(bytes))) return Refused(name, ": is in the DOS layout already");
  sites::LongTable table;
  const std::string shown = platform::FileNameForDisplay(name);
  if (Status s = sites::ParseLongTable(Bytes(bytes), shown, &table); !s.ok()) return s;
  std::string records;
  std::vector<sites::DosMisfit> misfits;
  sites::LongTableToDos(table, &records, &misfits);
  if (!misfits.empty() && !io.cut) {
    if (io.errors) {
      // Site names are UTF-8 already; the shell reads UTF-8.
      for (const sites::DosMisfit& misfit : misfits) {
        *io.errors << "linkvlt: " << sites::DescribeMisfit(table, misfit) << "\n";
      }
    }
    return Refused(name, ": " + std::to_string(misfits.size()) +
                             " fields do not fit the DOS layout; nothing was changed "
                             "(cutting them was not asked for)");
  }
  Status rewritten = Rewrite(file, records);
  if (!Turned(rewritten)) return rewritten;
  *report = shown + " is in the DOS layout (" + std::to_string(table.sites.size()) + " sites";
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
