// The order of the site table: whole records compared byte by byte as
// unsigned codes. Because fields are space-filled and come in record order,
// SiteName decides first, then Address and so on; capitals sort before small
// letters and bytes of 128 and above after all of ASCII. Only byte-identical
// records tie, so any correct sort gives the same table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <span>

#include "sites/site_record.h"

namespace sites {

bool RecordLess(const SiteRecord& a, const SiteRecord& b);

// Sorts ascending in place. There is no size limit; memory beyond the
// records themselves is 32 bytes per record, taken from `memory` (two arrays
// of keys, each holding eight bytes of a record, and one record held aside
// while the others move): the site memory for a table of the open file.
// All of it is wiped before it goes back.
void SortRecords(std::span<SiteRecord> records,
                 std::pmr::memory_resource* memory = std::pmr::new_delete_resource());

// The same for a table read into one buffer: consecutive 192-byte records,
// sorted in place. Bytes after the last whole record (a damaged file's tail)
// are left where they are.
void SortRecordBlock(std::span<uint8_t> block,
                     std::pmr::memory_resource* memory = std::pmr::new_delete_resource());

// The memory a sort of this many records takes: a copy of the table and what
// SortRecordBlock takes beside it, for making it ready ahead
// (SiteMemory::PrepareTableMemory).
size_t SortMemoryBytes(size_t records);

}  // namespace sites
