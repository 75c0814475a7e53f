#include "sites/long_layout/site_ids.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/secure_memory.h"

namespace sites {
namespace {

// A whole table's ids from one seed: every id its own, none left zero, and
// the next table's ids others again (a new seed each time).
TEST(SiteIdsTest, EveryIdIsNewWithinATableAndAcrossTables) {
  ASSERT_TRUE(platform::CryptoReady());
  std::set<SiteId> seen;
  const SiteId zero{};
  for (const size_t count : {size_t{1}, size_t{17}, size_t{32767}}) {
    std::vector<SiteId> ids(count);
    DrawSiteIds(ids);
    for (const SiteId& id : ids) {
      EXPECT_NE(id, zero);
      EXPECT_TRUE(seen.insert(id).second);
    }
  }
  std::vector<SiteId> none;
  DrawSiteIds(none);  // nothing to draw, nothing touched
}

}  // namespace
}  // namespace sites
