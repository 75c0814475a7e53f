#include "app/file_commands.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/atomic_replace.h"
#include "platform/cp437.h"
#include "platform/file_attributes.h"
#include "platform/passphrase_input.h"
#include "platform/record_file.h"
#include "platform/sealed_file.h"
#include "platform/text_files.h"
#include "sites/data_file.h"
#include "sites/site_state.h"
#include "sites/table_block.h"

namespace app {

namespace {

constexpr int kPromptTries = 3;
// The passphrase form holds 100 bytes: a longer one could not be typed there.
constexpr size_t kMaxTypedBytes = 100;

using platform::ErrorKind;
using platform::SecureBytes;
using platform::Status;

Status Failure(const std::string& message) {
  return Status::Failure(ErrorKind::kSystem, EINVAL, message);
}

// A new passphrase must be one the passphrase form can take again: not
// empty, characters of the program's character set only, and short enough.
Status CheckTypeable(const SecureBytes& passphrase) {
  if (passphrase.empty()) return Failure("The passphrase is empty");
  std::optional<std::string> cp437 = platform::Utf8ToCp437(passphrase.view());
  bool typeable = cp437.has_value() && cp437->size() <= kMaxTypedBytes;
  if (cp437) {
    for (char c : *cp437) typeable = typeable && static_cast<uint8_t>(c) >= 32;
    std::fill(cp437->begin(), cp437->end(), '\0');
  }
  if (!typeable) {
    return Failure(
        "The passphrase must be at most 100 characters that Linkvault can type "
        "(letters, digits, punctuation, accented Latin letters)");
  }
  return Status();
}

// Reads or asks one passphrase.
Status Passphrase(const FileCommandIo& io, const char* prompt, SecureBytes* passphrase) {
  if (io.passphrase_fd) return platform::ReadPassphraseLine(*io.passphrase_fd, passphrase);
  return platform::PromptPassphrase(prompt, passphrase);
}

Status NewPassphrase(const FileCommandIo& io, SecureBytes* passphrase) {
  if (Status s = Passphrase(io, "New passphrase: ", passphrase); !s.ok()) return s;
  if (Status s = CheckTypeable(*passphrase); !s.ok()) return s;
  if (io.passphrase_fd) return Status();
  SecureBytes again;
  if (Status s = Passphrase(io, "The new passphrase again: ", &again); !s.ok()) return s;
  if (!platform::SameSecret(*passphrase, again)) return Failure("The two passphrases differ");
  return Status();
}

// Opens the sealed file and its table: three tries at the terminal, one from
// a descriptor.
Status OpenSealed(const std::string& name, const FileCommandIo& io, platform::SealedFile* file) {
  if (Status s = file->Open(name); !s.ok()) return s;
  const int tries = io.passphrase_fd ? 1 : kPromptTries;
  Status opened;
  for (int i = 0; i < tries; ++i) {
    SecureBytes passphrase;
    if (Status s = Passphrase(io, "Passphrase: ", &passphrase); !s.ok()) return s;
    opened = file->Unseal(passphrase);
    if (opened.kind() != ErrorKind::kWrongPassphrase) return opened;
  }
  return opened;
}

// Records 1 .. count of a plain file, padded as the program reads them.
Status ReadPlainTable(platform::RecordFile& file, SecureBytes* table, int64_t* count) {
  *count = sites::RecordCountForLength(file.Length());
  if (*count > sites::kMaxRecords) return Failure(file.path() + ": holds more than 32,767 sites");
  const uint64_t bytes = static_cast<uint64_t>(*count) * sites::kRecordSize;
  if (!table->Resize(bytes + 1)) return Status::FromErrno(ENOMEM, file.path());
  if (*count > 0) {
    auto dest = std::span<char>(reinterpret_cast<char*>(table->data()), bytes);
    if (Status s = file.ReadRecords(1, static_cast<uint64_t>(*count), dest); !s.ok()) return s;
  }
  table->Resize(bytes);
  return Status();
}

// A file with other names keeps its old contents under them: sealed under
// this name only, its sites would stay in clear (or under the old
// passphrase) under the others.
Status RefuseOtherNames(const std::string& name, const char* what) {
  if (platform::NameCount(name) <= 1) return Status();
  return Failure(name + ": has more than one name (hard links), which would keep " + what +
                 "; nothing was changed");
}

Status Encrypt(const std::string& name, const FileCommandIo& io, std::string* report) {
  if (!platform::IsRegularFile(name)) return Failure(name + ": no such data file");
  if (platform::FileLooksSealed(name)) return Failure(name + ": is encrypted already");
  platform::RecordFile file;
  if (Status s = file.Open(name); !s.ok()) return s;
  if (Status s = RefuseOtherNames(name, "the sites in clear"); !s.ok()) return s;
  // Decrypting gives back whole sites only: the file would not come back
  // as it was.
  if (const uint64_t past = file.Length() % sites::kRecordSize; past > 0) {
    return Failure(name + ": holds " + std::to_string(past) +
                   " bytes past its last whole site; nothing was changed");
  }
  SecureBytes table;
  int64_t count = 0;
  if (Status s = ReadPlainTable(file, &table, &count); !s.ok()) return s;
  SecureBytes passphrase;
  if (Status s = NewPassphrase(io, &passphrase); !s.ok()) return s;
  std::vector<uint8_t> image;
  if (Status s = platform::SealNewFile(table.span(), passphrase, io.policy, &image); !s.ok()) {
    return s;
  }
  // Another program may have changed the file while it was read.
  bool changed = false;
  if (Status s = file.CheckCurrent(&changed); !s.ok()) return s;
  if (changed)
    return Failure(name + ": changed by another program while it was read; nothing was changed");
  Status replaced =
      file.Replace([&image](platform::OutputSink& sink) { return sites::WriteBlock(sink, image); },
                   image.size());
  if (!replaced.ok() && replaced.kind() != ErrorKind::kNotDurable) return replaced;
  *report = name + " is encrypted (" + std::to_string(count) + " sites)";
  return replaced;
}

Status Decrypt(const std::string& name, const FileCommandIo& io, std::string* report) {
  platform::SealedFile file(io.policy);
  if (Status s = RefuseOtherNames(name, "the sites encrypted"); !s.ok()) return s;
  if (Status s = OpenSealed(name, io, &file); !s.ok()) return s;
  const uint64_t bytes = file.Length();
  SecureBytes table(bytes + 1);
  if (table.size() != bytes + 1) return Status::FromErrno(ENOMEM, name);
  if (bytes > 0) {
    auto dest = std::span<char>(reinterpret_cast<char*>(table.data()), bytes);
    if (Status s = file.ReadRecords(1, bytes / sites::kRecordSize, dest); !s.ok()) return s;
  }
  table.Resize(bytes);
  // Written through the work file beside it while this copy still holds the
  // sealed file's lock; the plain file takes the name in one rename.
  Status replaced = platform::ReplaceFile(
      name, [&table](platform::OutputSink& sink) { return sites::WriteBlock(sink, table.span()); },
      bytes);
  if (!replaced.ok() && replaced.kind() != ErrorKind::kNotDurable) return replaced;
  *report = name + " is decrypted (" + std::to_string(bytes / sites::kRecordSize) + " sites)";
  return replaced;
}

Status ChangePassphrase(const std::string& name, const FileCommandIo& io, std::string* report) {
  platform::SealedFile file(io.policy);
  if (Status s = RefuseOtherNames(name, "the old passphrase"); !s.ok()) return s;
  if (Status s = OpenSealed(name, io, &file); !s.ok()) return s;
  SecureBytes passphrase;
  if (Status s = NewPassphrase(io, &passphrase); !s.ok()) return s;
  Status changed = file.ChangePassphrase(passphrase);
  if (!changed.ok() && changed.kind() != ErrorKind::kNotDurable) return changed;
  *report = name + " has a new passphrase";
  return changed;
}

}  // namespace

int RunFileCommand(CommandAction action, const std::string& data_file_name,
                   const FileCommandIo& io) {
  std::string report;
  Status status;
  switch (action) {
    case CommandAction::kEncrypt: status = Encrypt(data_file_name, io, &report); break;
    case CommandAction::kDecrypt: status = Decrypt(data_file_name, io, &report); break;
    case CommandAction::kChangePassphrase:
      status = ChangePassphrase(data_file_name, io, &report);
      break;
    default: return 2;
  }
  // Messages are program text (CP437, file names included); the shell reads UTF-8.
  if (!report.empty() && io.output)
    *io.output << "linkvlt: " << platform::Cp437ToUtf8(report) << "\n";
  if (!status.ok() && io.errors) {
    *io.errors << "linkvlt: " << platform::Cp437ToUtf8(status.message()) << "\n";
  }
  return report.empty() ? 1 : 0;
}

}  // namespace app
