/*
 * Stretches one random seed over the caller's whole span of ids.
 */
#include "sites/long_layout/site_ids.h"

#include <sodium.h>

#include <array>

namespace sites {

void DrawSiteIds(std::span<SiteId> ids) {
  if (ids.empty()) return;
  std::array<unsigned char, randombytes_SEEDBYTES> seed;
  randombytes_buf(seed.data(), seed.size());
  randombytes_buf_deterministic(ids.data(), ids.size_bytes(), seed.data());
  // A plain memset of this dying array could be optimized away.
  sodium_memzero(seed.data(), seed.size());
}

}  // namespace sites
