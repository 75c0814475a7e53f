// Fresh random ids for many sites at once. Each draw from the system's source
// of randomness is a system call for at most 256 bytes (libsodium draws no
// more at a time), so the ids of a whole table, half a megabyte, took two
// thousand calls. One 256-bit seed is drawn instead and stretched with
// libsodium's ChaCha20 stream (randombytes_buf_deterministic); the seed is
// wiped. The ids are as unpredictable as the seed, and two tables' ids meet
// no more often than random 128-bit values do.
#pragma once

#include <span>

#include "sites/long_layout/long_table.h"

namespace sites {

// Fills `ids`; the caller has made sure the library is ready
// (platform::CryptoReady).
void DrawSiteIds(std::span<SiteId> ids);

}  // namespace sites
