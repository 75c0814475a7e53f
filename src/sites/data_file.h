// The data file: a headerless run of 192-byte records, open for the whole
// run. Every operation that changes the number of records ends by reopening
// it, which recounts the records and brings the mark table along.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/output_sink.h"
#include "platform/sealed_file.h"
#include "platform/status.h"
#include "sites/site_state.h"

namespace sites {

// Records a file of this length holds: the length over 192, rounded to the
// nearest whole number (halves to even), so 191 bytes count 1 and 95 count 0.
int64_t RecordCountForLength(uint64_t length);

// Opens the data file (created empty, mode 0600, when missing, and laid out
// as the Layout setting asks, open_file_layout.h; locked) unless
// it is open already, then recounts and resizes the mark table. Fails when the
// file cannot be opened or locked, when its length cannot be read (the count
// and marks then stay as they were), or when it holds more than 32,767
// records (then it is left closed). An encrypted file is not opened here: it
// fails with ErrorKind::kSealed, and the shell opens it with its passphrase.
// A long-field file fails with kRefused (kLongLayoutNotYet) and is left closed.
// A plain DOS file just opened starts the memory of its next sort being made
// ready (PrepareSortMemory).
platform::Status ReopenDataFile(SiteState& state);
// A plain file the caller opened (for reading only, say) becomes the data
// file; then as ReopenDataFile (an encrypted file fails with kSealed and is
// closed), but no memory is made ready for a sort: a command that only
// reads the table and ends would pay for pages it never uses.
platform::Status OpenPlainDataFile(SiteState& state, std::unique_ptr<platform::RecordFile> plain);
// Starts making the memory of a sort of the table ready, with room for the
// sites added before it (site_memory.h: TableMemory); returns at once, and
// does nothing for a long-field or encrypted file or while the memory is
// ready already.
void PrepareSortMemory(SiteState& state);
// An encrypted data file, open and unsealed, becomes the data file; then as
// ReopenDataFile.
platform::Status OpenSealedDataFile(SiteState& state, std::unique_ptr<platform::SealedFile> file);
// Whether the file of that name starts as an encrypted data file.
bool DataFileIsSealed(const std::string& name);

// A data file in the long-field layout (long_table.h) is read whole at its
// open and take-up into state.long_table, and state.layout says so; one that
// does not parse is refused (ErrorKind::kRefused, the reason named) and left
// closed. It is never read as records.
// Whether the file of that name starts as a long-field file. Changes nothing
// and creates nothing.
bool DataFileIsLong(const std::string& name);
// Wipes what the state holds of the sites besides the data file: the list
// lines (made again as the list draws them), the record buffer (blank) and
// a long file's table.
void ForgetSiteText(SiteState& state);
// Wipes and empties the long table alone.
void ForgetLongTable(SiteState& state);
// A long-field file's table read again from the open file (after an idle
// lock wiped it and the passphrase brought the sealed payload back). Does
// nothing for a DOS file.
platform::Status ReadLongTableAgain(SiteState& state);
// Closes the data file; a sealed table, and with it the state's copies of
// its sites, are wiped from memory.
void CloseDataFile(SiteState& state);
// Closes the data file and removes it (the file a symbolic link leads to, not
// the link; nothing when the name now leads to another program's file). A
// long-field file that holds tombstones is only closed.
void CloseAndRemoveDataFile(SiteState& state);

// Whether another program replaced the data file under its name, or changed
// it behind the lock, since this program last opened, wrote or took it up
// (platform::RecordFile::CheckCurrent); sets *replaced. A name that leads to
// no file any more fails with ErrorKind::kReplaced ("... was removed by
// another program"); a check that cannot be made fails with the system's
// reason. Changes nothing.
platform::Status CheckDataFile(SiteState& state, bool* replaced);
// Takes up the file now under the data file's name in place of the held one
// (platform::RecordFile::Reopen: opened and locked before the held one is let
// go), then recounts and resizes the mark table without clearing it. On
// failure the held file stays open as it was. See follow_data_file.h for the
// program's reaction.
platform::Status TakeUpDataFile(SiteState& state);

// Record n into the record buffer. A record lying partly beyond the end of a
// damaged file reads as its real bytes followed by spaces; a failed read
// leaves the buffer as it was.
void ReadRecord(SiteState& state, int n);
// Record n into `record`; false (record unchanged) when it cannot be read.
bool ReadRecordInto(SiteState& state, int n, SiteRecord& record);
// The record buffer as record n (count + 1 appends). The count changes only
// at the next reopen.
platform::Status WriteRecord(SiteState& state, int n);

// Replaces the whole data file: `write` produces the new table into a work
// file in the data file's folder, which is flushed, checked against
// `expected_length` (or against what was written, for
// platform::kLengthAsWritten) and renamed over the data file; then the data
// file is reopened. On failure the data file keeps its old contents, stays open, and
// the status says why. A data file that another program changed since this
// program last read it is never written over: that fails with
// ErrorKind::kReplaced before anything is written.
// The writer returns false to give up.
platform::Status RewriteDataFile(SiteState& state,
                                 const std::function<bool(platform::OutputSink&)>& write,
                                 uint64_t expected_length);

}  // namespace sites
