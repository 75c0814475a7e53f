// The whole site table as one block of consecutive 192-byte records, for the
// operations that read every record (sort, deletion, backup, import, export)
// and for writing such a block out. Tables are at most 32,767 records, about
// 6 MiB, so holding one whole is cheap; reading and writing go in large
// pieces rather than one system call per record.
#pragma once

#include <cstdint>
#include <functional>
#include <memory_resource>
#include <span>
#include <vector>

#include "platform/output_sink.h"
#include "platform/status.h"
#include "sites/site_record.h"
#include "sites/site_state.h"

namespace sites {

// A block of records or other site text, in the state's site memory.
using SiteBytes = std::pmr::vector<uint8_t>;

// Records 1..record count of the open data file. A record lying partly past
// the end of a damaged file reads as its real bytes followed by spaces, so
// the block is always exactly 192 x count bytes. On failure `table` is
// unspecified and must not be written anywhere.
// `table` takes its memory where it was made: callers make it in
// state.site_memory.
platform::Status ReadTable(SiteState& state, SiteBytes& table);

// Reads records 1..count of the open data file a block of about 100 KB at a
// time (a buffer that stays in the cache) and hands each block to `each`
// with its first record's number; records past the end of a damaged file
// read as spaces. Stops early, with success, when `each` returns false; a
// failed read stops it with that failure.
platform::Status ForEachTableBlock(
    SiteState& state, int count,
    const std::function<bool(int first, std::span<const uint8_t> records)>& each);

// Record n (from 1) of a block.
SiteRecord RecordAt(std::span<const uint8_t> table, int n);
void AppendRecord(const SiteRecord& record, SiteBytes& table);
int RecordsIn(std::span<const uint8_t> table);

// Writes the bytes in large pieces; false once the sink has failed.
bool WriteBlock(platform::OutputSink& sink, std::span<const uint8_t> bytes);

// Puts the block in place as the whole data file (through the work file, so
// the data file holds the old table or this one, never a mix) and reopens it.
platform::Status RewriteTable(SiteState& state, std::span<const uint8_t> table);

}  // namespace sites
