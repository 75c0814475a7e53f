#include "app/file_commands.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/atomic_replace.h"
#include "platform/cp437.h"
#include "platform/file_attributes.h"
#include "platform/passphrase_input.h"
#include "platform/passphrase_text.h"
#include "platform/password_strength.h"
#include "platform/record_file.h"
#include "platform/sealed_file.h"
#include "platform/text_files.h"
#include "sites/backup.h"
#include "sites/data_file.h"
#include "sites/site_state.h"
#include "sites/table_block.h"

namespace app {

namespace {

constexpr int kPromptTries = 3;
// zxcvbn's "somewhat guessable" (below 10^8 guesses) and weaker.
constexpr int kWeakScore = 2;

using platform::ErrorKind;
using platform::SecureBytes;
using platform::Status;

Status Failure(const std::string& message) {
  return Status::Failure(ErrorKind::kSystem, EINVAL, message);
}

// Reads or asks one passphrase, as the key is made from it.
Status ReadPassphrase(const FileCommandIo& io, const char* prompt,
                      platform::Passphrase* passphrase) {
  SecureBytes line;
  Status read = io.passphrase_fd ? platform::ReadPassphraseLine(*io.passphrase_fd, &line)
                                 : platform::PromptPassphrase(prompt, &line);
  if (!read.ok()) return read;
  return platform::PassphraseFromLine(line, passphrase);
}

// "" for a passphrase strong enough, else what makes it weak.
std::string Weakness(const platform::Passphrase& passphrase) {
  const platform::PasswordStrength strength = platform::EstimateStrength(passphrase.bytes.view());
  if (strength.score > kWeakScore) return "";
  return "weak (" + (strength.reason.empty() ? std::string("easy to guess") : strength.reason) +
         ", " + std::to_string(strength.score) + " of 4)";
}

// A new passphrase: asked twice at the terminal, once from a descriptor. A
// weak one must be confirmed at the terminal; a script that gives one on a
// descriptor has chosen it, and is told on the error stream.
Status NewPassphrase(const FileCommandIo& io, platform::Passphrase* passphrase) {
  for (int attempt = 1;; ++attempt) {
    if (Status s = ReadPassphrase(io, "New passphrase: ", passphrase); !s.ok()) return s;
    if (Status s = platform::CheckNewPassphrase(*passphrase); !s.ok()) return s;
    if (const std::string weak = Weakness(*passphrase); !weak.empty()) {
      if (io.passphrase_fd) {
        if (io.errors) *io.errors << "linkvlt: the new passphrase is " << weak << "\n";
        return Status();
      }
      bool yes = false;
      const std::string question = "This passphrase is " + weak + ". Use it? (y/N) ";
      if (Status s = platform::AskOnTerminal(question, &yes); !s.ok()) {
        return s;
      }
      if (!yes) {
        if (attempt == kPromptTries) return Failure("No new passphrase was chosen");
        continue;
      }
    }
    if (io.passphrase_fd) return Status();
    platform::Passphrase again;
    if (Status s = ReadPassphrase(io, "The new passphrase again: ", &again); !s.ok()) return s;
    if (!platform::SameSecret(passphrase->bytes, again.bytes)) {
      return Failure("The two passphrases differ");
    }
    return Status();
  }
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

// Seals the plain data file `name` (a backup copy) under the passphrase in
// its place, through its work file.
Status SealPlainFile(const std::string& name, const SecureBytes& passphrase,
                     const platform::SealPolicy& policy, int64_t* count) {
  platform::RecordFile file;
  if (Status s = file.Open(name); !s.ok()) return s;
  SecureBytes table;
  if (Status s = ReadPlainTable(file, &table, count); !s.ok()) return s;
  std::vector<uint8_t> image;
  if (Status s = platform::SealNewFile(table.span(), passphrase, policy, &image); !s.ok()) {
    return s;
  }
  Status replaced =
      file.Replace([&image](platform::OutputSink& sink) { return sites::WriteBlock(sink, image); },
                   image.size());
  return replaced.kind() == ErrorKind::kNotDurable ? Status() : replaced;
}

// The backup copies of the data file (the Backups file and the recovery
// copy) are sealed as well, so that no plain copy of the table stays beside
// the sealed file; the report says which. One that cannot be sealed is named
// with the reason, so that the user can remove it.
Status SealPlainCopies(const std::string& name, const FileCommandIo& io,
                       const SecureBytes& passphrase, std::string* report) {
  struct Copy {
    std::string name;
    // The Backups name is the user's and may be a link; the recovery copy's
    // name is the program's, and a link planted there is no copy of ours.
    bool may_be_link;
  };
  for (const Copy& c : {Copy{sites::BackupFileName(io.settings_files, name), true},
                        Copy{sites::RecoveryCopyName(name), false}}) {
    const std::string& copy = c.name;
    if (copy.empty() || !platform::IsRegularFile(copy) || platform::FileLooksSealed(copy) ||
        (!c.may_be_link && platform::IsSymbolicLink(copy))) {
      continue;
    }
    int64_t count = 0;
    if (Status s = SealPlainFile(copy, passphrase, io.policy, &count); !s.ok()) {
      return Failure(s.message() + "; the backup copy " + copy +
                     " is still plain: encrypt or remove it");
    }
    *report += "; the backup copy " + copy + " too (" + std::to_string(count) + " sites)";
  }
  return Status();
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
  platform::Passphrase passphrase;
  if (Status s = NewPassphrase(io, &passphrase); !s.ok()) return s;
  std::vector<uint8_t> image;
  if (Status s = platform::SealNewFile(table.span(), passphrase.bytes, io.policy, &image);
      !s.ok()) {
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
  if (Status copies = SealPlainCopies(name, io, passphrase.bytes, report); !copies.ok()) {
    return copies;
  }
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
  platform::Passphrase passphrase;
  if (Status s = NewPassphrase(io, &passphrase); !s.ok()) return s;
  Status changed = file.ChangePassphrase(passphrase.bytes);
  if (!changed.ok() && changed.kind() != ErrorKind::kNotDurable) return changed;
  *report = name + " has a new passphrase";
  return changed;
}

}  // namespace

Status OpenSealed(const std::string& name, const FileCommandIo& io, platform::SealedFile* file) {
  if (Status s = file->Open(name); !s.ok()) return s;
  return UnsealWithUsersPassphrase(io, file);
}

Status UnsealWithUsersPassphrase(const FileCommandIo& io, platform::SealedFile* file) {
  const int tries = io.passphrase_fd ? 1 : kPromptTries;
  Status opened;
  for (int i = 0; i < tries; ++i) {
    platform::Passphrase passphrase;
    if (Status s = ReadPassphrase(io, "Passphrase: ", &passphrase); !s.ok()) return s;
    opened = file->Unseal(passphrase);
    if (opened.kind() != ErrorKind::kWrongPassphrase) return opened;
  }
  return opened;
}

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
