// Opening and recounting the data file.
#include "sites/data_file.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/fault_injection.h"
#include "support/sites/site_file_fixture.h"

namespace sites {
namespace {

using testing_support::SiteFileTest;
using testing_support::TableBytes;

class DataFileTest : public SiteFileTest {};

TEST_F(DataFileTest, ALengthThatCannotBeReadFailsTheRecountAndKeepsTheCount) {
  WriteSites({{"a"}, {"b"}});
  ASSERT_EQ(state.record_count, 2);
  // The file grows under the open handle; the recount must see it or fail.
  testing_support::WriteBytes(state.data_file_name, TableBytes({{"a"}, {"b"}, {"c"}}));
  {
    platform::FaultPlan plan;
    plan.CountOnly({platform::FileOp::kStat});
    plan.FailOnce(1, EIO);
    const platform::Status recount = ReopenDataFile(state);
    EXPECT_FALSE(recount.ok());
    EXPECT_EQ(recount.code(), EIO);
    EXPECT_EQ(state.record_count, 2);
    EXPECT_EQ(state.marks.count(), 2);
  }
  ASSERT_TRUE(ReopenDataFile(state).ok());
  EXPECT_EQ(state.record_count, 3);
}

}  // namespace
}  // namespace sites
