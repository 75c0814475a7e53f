// The work file: a fresh file in the target's own folder that new contents go
// into before it is renamed over the target, so the target never holds a mix.
// Every replacement the program makes (the data file, listings, printouts,
// exports, backups) takes one.
//
// A work file is only ever a file this call created: exclusively, without
// following links, mode 0600, locked while in use. A name already there is
// never written through. What a crash or another program left under the
// name is removed first, unless it is the live work file of another copy of
// the program (which holds its lock): then the replacement fails as in use.
// The only look at such a file is a read-only open of a regular file of our
// own, to ask for its lock; nothing is read from it. A name that cannot be
// removed (another user's file in a sticky folder) is left alone and a
// unique name in the same folder is used instead. On file systems without
// locks (ENOLCK) the work file is used unlocked, as the data file is.
#pragma once

#include <string>

#include "platform/held_file.h"
#include "platform/status.h"

namespace platform {

inline constexpr char kWorkFileName[] = "linkvlt.$$$";

// Removes what a killed copy left under the work file's name in `folder` (a
// native path): a regular file of our own with one name that no other copy
// holds locked (it may hold a whole table in clear), or a link (unlinked,
// never followed). Anything else, and anything it cannot remove, stays.
void RemoveStaleWorkFile(const std::string& folder);

class WorkFile {
 public:
  WorkFile() = default;
  // Removes a work file that was neither renamed nor kept.
  ~WorkFile();
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;

  // Creates the work file in `folder` (a native path). Messages name
  // `subject` (the target as the user knows it).
  Status Create(const std::string& folder, const std::string& subject);

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

  // Renames the work file over `target` (a native path) after checking that
  // its name still leads to this file: for outputs, whose old file is not
  // held. On success the descriptor stays open on what is now the target and
  // is handed over by Release; on failure the work file is removed.
  Status RenameOver(const std::string& target, const std::string& subject);
  // Puts the work file in the place of `target` (a native path) after
  // checking that its name still leads to this file: the two are exchanged
  // in one step and the file swapped out is removed. When `held` is given
  // (the open file the program holds, as it last saw it), the file swapped
  // out must be that one, unchanged; another program's file found there is
  // swapped back and the replacement fails with ErrorKind::kReplaced. Where
  // the file system cannot exchange, the check is made just before a plain
  // rename instead (a program renaming its file over the name between the
  // two is not seen). On success the descriptor stays open on what is now
  // the target and is handed over by Release; on failure the work file is
  // removed, except when the failure comes after the new file took the name
  // (another program's file could not be swapped back and was left under
  // the work name): then too the descriptor stays open for Release.
  Status TakePlaceOf(const std::string& target, const std::string& subject,
                     const HeldFileSeen* held = nullptr, int held_fd = -1);
  // The descriptor, now the caller's; the file is no longer a work file.
  int Release();
  // Removes and closes the work file (nothing when there is none).
  void Discard();

 private:
  // The rename itself; on failure the work file is removed.
  Status RenameInto(const std::string& target, const std::string& subject);
  // Whether the work name still leads to this file (cleared when not).
  Status CheckName(const std::string& subject);
  // TakePlaceOf once the exchange is done: the old file is under our name.
  Status AfterExchange(const std::string& target, const std::string& subject,
                       const HeldFileSeen* held, int held_fd);

  int fd_ = -1;
  std::string path_;
};

}  // namespace platform
