/*
 * Finds the files that sync tools leave beside a data file, first by name and, where a name proves
 * too little, by content. FindConflictCopies splits the path into folder and bare name, lists the
 * folder and hands what is not a directory to IsConflictCopyName. That cuts the data file's stem
 * and extension off the candidate and tries the middle against one matcher per tool, with
 * NameReader consuming fixed forms from the front. Only a OneDrive match goes on to
 * ReadsAsDataFile, which looks at the file's length and first bytes. No state is kept between
 * calls.
 */
#include "sites/merge/conflict_copies.h"

#include <algorithm>
#include <array>

#include "platform/directory.h"
#include "platform/sealed_format.h"
#include "platform/text_files.h"
#include "sites/long_layout/long_table.h"
#include "sites/site_record.h"
#include "sites/site_state.h"

namespace sites {

namespace {

// Reads a fixed text, digits, or the rest up to a character, from the
// front of a name, each step false when the name does not go on that way.
class NameReader {
 public:
  explicit NameReader(std::string_view text) : rest_(text) {}

  // On failure nothing is consumed, so a caller may try another text at the same place, as Dropbox
  // does with ")" and then " (". Digits, Id and Word keep the same rule; Date may stop partway.
  bool Text(std::string_view expected) {
    if (!rest_.starts_with(expected)) return false;
    rest_.remove_prefix(expected.size());
    return true;
  }
  bool Digits(size_t count) {
    if (rest_.size() < count) return false;
    for (size_t i = 0; i < count; ++i) {
      if (rest_[i] < '0' || rest_[i] > '9') return false;
    }
    rest_.remove_prefix(count);
    return true;
  }
  // Upper-case letters and digits (a Syncthing device id's first block).
  bool Id(size_t count) {
    if (rest_.size() < count) return false;
    for (size_t i = 0; i < count; ++i) {
      const char c = rest_[i];
      if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    rest_.remove_prefix(count);
    return true;
  }
  // One or more characters, none a space, then the space (left unread).
  bool Word() {
    const size_t end = rest_.find(' ');
    if (end == 0 || end == std::string_view::npos) return false;
    rest_.remove_prefix(end);
    return true;
  }
  // "YYYY-MM-DD" with `between` after the year and month.
  bool Date(std::string_view between) {
    // An empty `between` matches without consuming anything, so "20261231" reads as 4, 2 and 2
    // digits.
    return Digits(4) && Text(between) && Digits(2) && Text(between) && Digits(2);
  }
  bool Done() const { return rest_.empty(); }
  std::string_view rest() const { return rest_; }

 private:
  // A view into the caller's text, which must outlive the reader.
  std::string_view rest_;
};

bool Syncthing(std::string_view middle) {
  NameReader r(middle);
  return r.Text(".sync-conflict-") && r.Date("") && r.Text("-") && r.Digits(6) && r.Text("-") &&
         r.Id(7) && r.Done();
}

bool Nextcloud(std::string_view middle) {
  NameReader r(middle);
  return r.Text(" (conflicted copy ") && r.Date("-") && r.Text(" ") && r.Digits(6) && r.Text(")") &&
         r.Done();
}

bool OwnCloudOld(std::string_view middle) {
  NameReader r(middle);
  return r.Text("_conflict-") && r.Date("") && r.Text("-") && r.Digits(6) && r.Done();
}

// " (WHO's conflicted copy YYYY-MM-DD)" or "... YYYY-MM-DD (N))", the
// apostrophe straight or curly.
bool Dropbox(std::string_view middle) {
  if (!middle.starts_with(" (")) return false;
  for (std::string_view mark : {std::string_view("'s conflicted copy "),
                                std::string_view("\xE2\x80\x99s conflicted copy ")}) {
    const size_t at = middle.find(mark);
    // The mark at 2 directly follows " (", so WHO would be empty.
    if (at == std::string_view::npos || at <= 2) continue;
    NameReader r(middle.substr(at + mark.size()));
    if (!r.Date("-")) continue;
    if (r.Text(")") && r.Done()) return true;
    // The shortest rest is one digit and "))", as in "1))".
    if (r.Text(" (") && r.rest().size() >= 3) {
      size_t digits = 0;
      while (digits < r.rest().size() && r.rest()[digits] >= '0' && r.rest()[digits] <= '9') {
        ++digits;
      }
      if (digits > 0 && r.Digits(digits) && r.Text("))") && r.Done()) return true;
    }
  }
  return false;
}

bool Seafile(std::string_view middle) {
  NameReader r(middle);
  return r.Text(" (SFConflict ") && r.Word() && r.Text(" ") && r.Date("-") && r.Text("-") &&
         r.Digits(2) && r.Text("-") && r.Digits(2) && r.Text("-") && r.Digits(2) && r.Text(")") &&
         r.Done();
}

// "-MACHINE": a computer's name as Windows allows it (letters, digits and
// hyphens, up to 63 of them; not starting with a hyphen), or " (N)".
bool OneDrive(std::string_view middle, std::string* machine) {
  // For " (12)" the size is 5, and 5 - 3 leaves "12". One to four digits with no leading zero
  // pass, so 1 to 9999; " ()" leaves an empty number and fails. `machine` is not written for this
  // form.
  if (middle.starts_with(" (") && middle.ends_with(")")) {
    const std::string_view number = middle.substr(2, middle.size() - 3);
    NameReader r(number);
    return !number.empty() && number.size() <= 4 && number[0] != '0' && r.Digits(number.size());
  }
  // The limit of 64 is the hyphen and 63 characters of name.
  if (middle.size() < 2 || middle.size() > 64 || middle[0] != '-' || middle[1] == '-') {
    return false;
  }
  for (const char c : middle.substr(1)) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && !(c >= '0' && c <= '9') && c != '-') return false;
  }
  if (machine) *machine = std::string(middle.substr(1));
  return true;
}

}  // namespace

std::string_view SyncToolName(SyncTool tool) {
  switch (tool) {
    case SyncTool::kSyncthing: return "Syncthing";
    case SyncTool::kNextcloud: return "Nextcloud or ownCloud";
    case SyncTool::kOwnCloudOld: return "ownCloud";
    case SyncTool::kDropbox: return "Dropbox";
    case SyncTool::kSeafile: return "Seafile";
    case SyncTool::kOneDrive: return "OneDrive";
  }
  return "a sync tool";
}

bool IsConflictCopyName(std::string_view data_name, std::string_view candidate, SyncTool* tool,
                        std::string* machine) {
  if (machine) machine->clear();
  // The extension is from the last dot on; a leading dot starts a name.
  const size_t dot = data_name.rfind('.');
  // "SITES.DAT" splits at 5 into "SITES" and ".DAT". A name with no dot, or only a leading one, is
  // all stem with an empty extension, which every candidate ends with.
  const size_t split = dot == std::string_view::npos || dot == 0 ? data_name.size() : dot;
  const std::string_view stem = data_name.substr(0, split);
  const std::string_view ext = data_name.substr(split);
  // The candidate must be longer than the data file's name: this rules out the data file itself
  // and keeps stem and extension from overlapping in the candidate, so the subtraction below
  // cannot wrap and the middle has at least one character.
  if (stem.empty() || candidate.size() <= data_name.size() || !candidate.starts_with(stem) ||
      !candidate.ends_with(ext)) {
    return false;
  }
  const std::string_view middle =
      candidate.substr(stem.size(), candidate.size() - stem.size() - ext.size());
  struct Form {
    SyncTool tool;
    bool (*matches)(std::string_view);
  };
  for (const Form& form :
       {Form{SyncTool::kSyncthing, Syncthing}, Form{SyncTool::kNextcloud, Nextcloud},
        Form{SyncTool::kOwnCloudOld, OwnCloudOld}, Form{SyncTool::kDropbox, Dropbox},
        Form{SyncTool::kSeafile, Seafile}}) {
    if (form.matches(middle)) {
      *tool = form.tool;
      return true;
    }
  }
  // Stands apart from the table because it also takes `machine`. *tool is written only on a match.
  if (OneDrive(middle, machine)) {
    *tool = SyncTool::kOneDrive;
    return true;
  }
  return false;
}

bool ReadsAsDataFile(const std::string& path) {
  const std::optional<uint64_t> length = platform::FileLength(path);
  if (!length || *length == 0) return false;
  std::array<uint8_t, kRecordSize> start{};
  // A file shorter than a record is read whole, and the magic tests see only the bytes read.
  const size_t head = std::min<uint64_t>(*length, start.size());
  if (!platform::ReadFileStart(path, std::span(start).first(head))) return false;
  const std::span<const uint8_t> bytes(start.data(), head);
  // Must come before the length test, which holds for DOS records only.
  if (platform::HasSealMagic(bytes) || HasLongMagic(bytes)) return true;
  // A file shorter than one record leaves a remainder and fails here, so `start` is full when its
  // bytes are tested below.
  if (*length % kRecordSize != 0 || *length / kRecordSize > kMaxRecords) return false;
  return std::none_of(start.begin(), start.end(), [](uint8_t b) { return b < 0x20; });
}

platform::Status FindConflictCopies(const std::string& data_file_name,
                                    std::vector<ConflictCopy>* copies) {
  copies->clear();
  const size_t slash = data_file_name.rfind('/');
  // A slash at 0 is the root itself; cutting before it would give an empty folder.
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : data_file_name.substr(0, slash));
  const std::string bare =
      slash == std::string::npos ? data_file_name : data_file_name.substr(slash + 1);
  std::vector<platform::DirEntry> entries;
  if (platform::Status s = platform::ListDirectory(folder, &entries); !s.ok()) return s;
  for (const platform::DirEntry& entry : entries) {
    SyncTool tool{};
    std::string machine;
    if (entry.is_directory || !IsConflictCopyName(bare, entry.name, &tool, &machine)) continue;
    // A data file named without a folder gets copies named the same way, with no "./" in front.
    std::string name =
        slash == std::string::npos ? entry.name : platform::JoinPath(folder, entry.name);
    // Tested before `name` is moved into the list. A OneDrive candidate that cannot be read is
    // left out and the search goes on.
    if (tool == SyncTool::kOneDrive && !ReadsAsDataFile(name)) continue;
    copies->push_back({std::move(name), tool, std::move(machine)});
  }
  // Order is by bytes, not by number: "SITES (10).DAT" comes before "SITES (2).DAT".
  std::sort(copies->begin(), copies->end(),
            [](const ConflictCopy& a, const ConflictCopy& b) { return a.name < b.name; });
  return {};
}

}  // namespace sites
