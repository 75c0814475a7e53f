// Rewriting a whole file so that at every instant its name holds either the
// old contents or the new ones, never a mix and never nothing.
//
// The new contents go into a work file in the target's own folder
// (work_file.h). It takes over the old file's owner, group, mode and
// extended attributes (file_attributes.h), is flushed to the disk, checked
// (length and a read-back checksum), exchanged with the target (a plain
// rename where the file system cannot exchange) and the folder is flushed.
// On any failure before that the work file is removed and the target is
// untouched. A work file left behind by a crash (the new table before the
// exchange, the old one after it) is removed and never takes the target's
// place. A target that is a symbolic link is replaced at the link's
// destination.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/held_file.h"
#include "platform/output_sink.h"
#include "platform/record_file.h"
#include "platform/status.h"
#include "platform/work_file.h"

namespace platform {

// The open, locked file a replacement must find under the name, as its
// holder last saw it.
struct HeldTarget {
  int fd = -1;
  HeldFileSeen seen;
};

// Writes the new contents into the sink it is given; false gives up (the
// replacement then fails with ErrorKind::kCancelled, or with the sink's own
// failure).
using ContentsWriter = std::function<bool(OutputSink&)>;

// Replaces the file `target` (created when missing) by exactly
// `expected_length` bytes from write_contents (or by whatever it writes, for
// kLengthAsWritten); anything else fails with ErrorKind::kMismatch. A
// failure of kind kNotDurable comes after the rename: the target already
// holds the new contents but the folder flush failed.
Status ReplaceFile(const std::string& target, const ContentsWriter& write_contents,
                   uint64_t expected_length);

// The same for the open, locked data file. The writer may read the old records
// from `file` while it writes. On success, and with kNotDurable, `file` is
// open on the new contents, still locked (the lock was taken on the work file
// before it took the file's name, so no other copy can slip in), with its
// length updated. On any other failure `file` is open on the old contents as
// before. A plain Reopen is not needed afterwards.
Status ReplaceRecordFile(RecordFile& file, const ContentsWriter& write_contents,
                         uint64_t expected_length);

// The same for a store that keeps its own descriptor (the sealed data file):
// on success and with kNotDurable *new_fd is the new file, open and locked,
// and the caller owns it; otherwise *new_fd is -1.
// With `held`, the file swapped out must be the held one as seen (else
// kReplaced, and nothing changed); *not_kept (when given) receives what of
// the old file's owner, group, mode and attributes the new one could not
// take over (file_attributes.h), empty when all was kept.
Status ReplaceFileKeepingOpen(const std::string& target, const ContentsWriter& write_contents,
                              uint64_t expected_length, int* new_fd,
                              const HeldTarget* held = nullptr, std::string* not_kept = nullptr);

}  // namespace platform
