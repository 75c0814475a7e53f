#include "platform/work_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/cp437.h"
#include "platform/sys_io.h"

namespace platform {
namespace {

// Tries on a name before giving up: each can lose a race with another copy
// that creates or removes the work file at the same moment.
constexpr int kAttempts = 8;
// Unique names tried when the usual one cannot be cleared.
constexpr int kUniqueNames = 100;

bool NoLocksHere(int error) { return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS; }

bool SameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

Status InUse(const std::string& subject) {
  return Status::Failure(ErrorKind::kInUse, EWOULDBLOCK,
                         FileNameForDisplay(subject) + ": the work file " + kWorkFileName +
                             " is in use by another copy of Linkvault");
}

Status CannotCreate(int error, const std::string& subject, const std::string& work) {
  // A missing folder is the target's problem, not the work file's.
  if (error == ENOENT || error == ENOTDIR) return Status::FromErrno(error, subject);
  return Status::Failure(ErrorKind::kSystem, error,
                         FileNameForDisplay(subject) + ": " + ErrnoText(error) +
                             " (the work file " + FileNameForDisplay(work) +
                             " could not be created)");
}

std::string UniqueName(const std::string& folder, int n) {
  return folder + "/linkvlt." + std::to_string(getpid()) + "-" + std::to_string(n) + ".$$$";
}

// Whether `path` (found as `by_name`) is a regular file of our own that
// another copy holds locked as its live work file. Otherwise `probe` keeps
// the lock (where it could be taken) until the caller has removed the file,
// so that no other copy takes it for its own meanwhile.
bool HeldByAnotherCopy(const std::string& path, const struct stat& by_name, sys::UniqueFd& probe) {
  probe = sys::UniqueFd(sys::Open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  struct stat by_fd;
  return probe.valid() && sys::Fstat(probe.get(), &by_fd) == 0 && SameInode(by_fd, by_name) &&
         sys::Flock(probe.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

enum class Stale { kGone, kInUse, kStays };

// Clears what lies under the work file's name. A regular file of our own
// with no other name may be another copy's live work file: only its lock
// tells, so it is opened read-only (never read) to ask for the lock.
// Anything else (a link of either kind, a FIFO, a device, another user's
// file) cannot be a work file of ours and is removed without being opened.
Stale ClearStale(const std::string& path) {
  struct stat by_name;
  if (sys::Lstat(path, &by_name) != 0) return errno == ENOENT ? Stale::kGone : Stale::kStays;
  sys::UniqueFd probe;
  if (S_ISREG(by_name.st_mode) && by_name.st_nlink == 1 && by_name.st_uid == geteuid() &&
      HeldByAnotherCopy(path, by_name, probe)) {
    return Stale::kInUse;
  }
  if (sys::Unlink(path) == 0 || errno == ENOENT) return Stale::kGone;
  return Stale::kStays;
}

// Creates `path` exclusively and locks it. *exists tells that the name was
// taken; *status holds any other failure.
sys::UniqueFd CreateAt(const std::string& path, const std::string& subject, bool* exists,
                       Status* status) {
  *exists = false;
  sys::UniqueFd fd(sys::Open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY, 0600));
  if (!fd.valid()) {
    if (errno == EEXIST) {
      *exists = true;
    } else {
      *status = CannotCreate(errno, subject, path);
    }
    return sys::UniqueFd();
  }
  if (sys::Flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EWOULDBLOCK) {
      // Another copy probing the name took the lock first and now removes
      // the file as stale: start again on a fresh one.
      *exists = true;
      return sys::UniqueFd();
    }
    if (!NoLocksHere(error)) {
      sys::Unlink(path);
      *status = Status::FromErrno(error, subject);
      return sys::UniqueFd();
    }
  }
  // Locked, but perhaps after a probing copy removed the name: then this
  // file is nobody's work file and is let go.
  struct stat by_fd, by_name;
  if (sys::Fstat(fd.get(), &by_fd) != 0) {
    const int error = errno;
    sys::Unlink(path);
    *status = Status::FromErrno(error, subject);
    return sys::UniqueFd();
  }
  if (sys::Lstat(path, &by_name) != 0 || !SameInode(by_name, by_fd)) {
    *exists = true;
    return sys::UniqueFd();
  }
  return fd;
}

}  // namespace

void RemoveStaleWorkFile(const std::string& folder) {
  const std::string path = folder + "/" + kWorkFileName;
  struct stat by_name;
  if (sys::Lstat(path, &by_name) != 0) return;
  sys::UniqueFd probe;
  const bool ours = S_ISREG(by_name.st_mode) && by_name.st_nlink == 1 &&
                    by_name.st_uid == geteuid() && !HeldByAnotherCopy(path, by_name, probe);
  if (S_ISLNK(by_name.st_mode) || ours) sys::Unlink(path);
}

WorkFile::~WorkFile() { Discard(); }

Status WorkFile::Create(const std::string& folder, const std::string& subject) {
  Discard();
  std::string path = folder + "/" + kWorkFileName;
  int unique = 0;
  for (int attempt = 0; attempt < kAttempts;) {
    bool exists = false;
    Status status;
    sys::UniqueFd fd = CreateAt(path, subject, &exists, &status);
    if (fd.valid()) {
      fd_ = fd.Release();
      path_ = path;
      return Status();
    }
    if (!exists) return status;
    switch (ClearStale(path)) {
      case Stale::kGone: ++attempt; break;
      case Stale::kInUse: return InUse(subject);
      case Stale::kStays:
        if (++unique > kUniqueNames) return CannotCreate(EEXIST, subject, path);
        path = UniqueName(folder, unique);
        break;
    }
  }
  return InUse(subject);
}

namespace {

bool CannotExchange(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOENT;
}

// Whether the file found as `by_name` is the held one, as it was seen.
bool IsSeen(const struct stat& by_name, const struct stat& held, const HeldFileSeen& seen) {
  return SameInode(held, by_name) && static_cast<uint64_t>(held.st_dev) == seen.device &&
         static_cast<uint64_t>(held.st_ino) == seen.inode && held.st_size == seen.size &&
         held.st_mtim.tv_sec == seen.mtime_seconds &&
         held.st_mtim.tv_nsec == seen.mtime_nanoseconds;
}

bool IsHeldAsSeen(const struct stat& by_name, int held_fd, const HeldFileSeen& seen) {
  struct stat held;
  return sys::Fstat(held_fd, &held) == 0 && IsSeen(by_name, held, seen);
}

Status ChangedMeanwhile(const std::string& subject) {
  return Status::Failure(
      ErrorKind::kReplaced, ESTALE,
      "another program changed " + FileNameForDisplay(subject) + " meanwhile; nothing was written");
}

}  // namespace

Status WorkFile::CheckName(const std::string& subject) {
  struct stat by_fd, by_name;
  if (sys::Fstat(fd_, &by_fd) != 0 || sys::Lstat(path_, &by_name) != 0) {
    return Status::FromErrno(errno, subject);
  }
  if (SameInode(by_fd, by_name)) return Status();
  // Another program took the name meanwhile; what it holds is not ours to
  // put in the target's place, nor ours to remove.
  path_.clear();
  return Status::Failure(
      ErrorKind::kSystem, EEXIST,
      FileNameForDisplay(subject) + ": the work file was replaced by another program");
}

Status WorkFile::AfterExchange(const std::string& target, const std::string& subject,
                               const HeldFileSeen* held, int held_fd) {
  // The work name now leads to what stood under the target's.
  struct stat swapped, held_now;
  if (held != nullptr &&
      (sys::Lstat(path_, &swapped) != 0 || sys::Fstat(held_fd, &held_now) != 0)) {
    // What was swapped out cannot be told (the check before the writing
    // found the held file): it stays under the work name, unremoved.
    path_.clear();
    return Status();
  }
  if (held == nullptr || IsSeen(swapped, held_now, *held)) {
    // A crash before this leaves the old table under the work name, which
    // the next start or rewrite removes as stale.
    sys::Unlink(path_);
    path_.clear();
    return Status();
  }
  const bool swapped_back = sys::Exchange(path_, target) == 0;
  // A program that renamed its file over the name during the swap has had
  // its newer file swapped out with ours: it goes back under the name, and
  // the version it superseded stays under the work name, unremoved.
  struct stat now, ours;
  if (swapped_back &&
      (sys::Lstat(path_, &now) != 0 || sys::Fstat(fd_, &ours) != 0 || !SameInode(now, ours))) {
    const bool again = sys::Exchange(path_, target) == 0;
    const int error = errno;
    sys::Close(fd_);  // ours is gone: the other program's rename removed it
    fd_ = -1;
    path_.clear();
    if (!again) {
      return Status::Failure(ErrorKind::kSystem, error,
                             FileNameForDisplay(subject) + ": " + ErrnoText(error));
    }
    return ChangedMeanwhile(subject);
  }
  if (!swapped_back) {
    // The new table stands under the name; the other program's file stays
    // under the work name for the user to take up, never removed by us.
    const int error = errno;
    const std::string aside = path_;
    path_.clear();
    return Status::Failure(ErrorKind::kSystem, error,
                           FileNameForDisplay(subject) + ": another program's version was " +
                               "left as " + FileNameForDisplay(aside) + " (" + ErrnoText(error) +
                               ")");
  }
  Discard();
  return ChangedMeanwhile(subject);
}

Status WorkFile::TakePlaceOf(const std::string& target, const std::string& subject,
                             const HeldFileSeen* held, int held_fd) {
  Status status = CheckName(subject);
  if (status.ok()) {
    // Only a file is exchanged: a folder or a device under the name is left
    // to the rename, which refuses it.
    struct stat standing;
    const bool a_file = sys::Lstat(target, &standing) == 0 && S_ISREG(standing.st_mode);
    if (a_file && sys::Exchange(path_, target) == 0)
      return AfterExchange(target, subject, held, held_fd);
    if (a_file && !CannotExchange(errno)) {
      status = Status::FromErrno(errno, subject);
    } else if (held != nullptr &&
               (sys::Stat(target, &standing) != 0 || !IsHeldAsSeen(standing, held_fd, *held))) {
      status = ChangedMeanwhile(subject);
    } else {
      return RenameInto(target, subject);
    }
  }
  Discard();
  return status;
}

Status WorkFile::RenameOver(const std::string& target, const std::string& subject) {
  if (Status status = CheckName(subject); !status.ok()) {
    Discard();
    return status;
  }
  return RenameInto(target, subject);
}

Status WorkFile::RenameInto(const std::string& target, const std::string& subject) {
  if (sys::Rename(path_, target) != 0) {
    Status status = Status::FromErrno(errno, subject);
    Discard();
    return status;
  }
  path_.clear();
  return Status();
}

int WorkFile::Release() {
  const int fd = fd_;
  fd_ = -1;
  path_.clear();
  return fd;
}

void WorkFile::Discard() {
  if (fd_ < 0) return;
  // Still locked by us (where locks exist), so the name is still ours.
  if (!path_.empty()) sys::Unlink(path_);
  path_.clear();
  sys::Close(fd_);
  fd_ = -1;
}

}  // namespace platform
